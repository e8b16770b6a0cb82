#pragma once
// Whether a text a player must read is shown whole: found, visible, and not cut with "…".

#include "platform/TestDriver.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace e2e {

inline void expectShownWhole(const platform::TestDriver& driver, const std::string& shown, const std::string& where)
{
    std::optional<platform::FoundObject> found = driver.find(shown);
    ASSERT_TRUE(found && found->isVisible) << where << ": " << shown;
    auto text = std::dynamic_pointer_cast<platform::Text>(found->object);
    ASSERT_TRUE(text) << where << ": " << shown;
    EXPECT_FALSE(text->isCut()) << where << ": \"" << shown << "\" is cut";
}

}
