#pragma once
// The app offscreen on the real HTTP client against a test server, and the steps of it the tests share.

#include "app/config/AppConfig.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/StartUp.h"
#include "platform/CurlHttpClient.h"
#include "platform/TestDriver.h"
#include "platform/TextEntry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace e2e {

// Driver options starting the app against `url`; the start-up lands in `startUp`, which must outlive the
// driver, and `then` (a sign-in, say) runs on its state right after it ran.
inline platform::DriverOptions realClientOptions(
    const std::string& url, std::unique_ptr<app::StartUp>& startUp, std::function<void(app::State&)> then = {})
{
    platform::DriverOptions options;
    options.http = std::make_shared<platform::CurlHttpClient>(std::make_shared<platform::Logger>(false));
    options.startUp = [&startUp, url, then = std::move(then)](platform::Runtime& runtime) {
        app::AppConfig config = app::defaultConfig();
        config.m_baseUrl = url;
        startUp = std::make_unique<app::StartUp>(runtime, config);
        startUp->run();
        if (then)
            then(startUp->context().state());
    };
    return options;
}

inline std::string serverUrl(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/tarrowind"; }

// On the opponent choice: opens the search, types `text` and presses the search field's own button.
inline void searchOpponents(platform::TestDriver& driver, const std::string& text)
{
    auto buttons = driver.findAll("Search");
    ASSERT_FALSE(buttons.empty());
    ASSERT_TRUE(driver.tapAt(buttons.back().bounds.centerX(), buttons.back().bounds.centerY()));
    driver.idle();
    auto field = driver.find("Search Field");
    ASSERT_TRUE(field.has_value());
    field->object->textEntry()->typeText(text);
    for (const auto& button : driver.findAll("Search")) {
        if (button.kind == "group" && button.isVisible && button.bounds.top < field->bounds.bottom + 5) {
            driver.tapAt(button.bounds.centerX(), button.bounds.centerY());
            break;
        }
    }
    driver.idle();
}

}
