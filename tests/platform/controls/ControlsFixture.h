#pragma once
// A runtime driven offscreen with a panel on its stage for the controls under test.

#include "platform/Runtime.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>

namespace controls_test {

struct ControlsTest : ::testing::Test {
    platform::TestDriver driver;
    platform::Runtime& runtime = driver.runtime();
    std::shared_ptr<platform::Group> panel = runtime.display().newGroup(runtime.stage());

    void touch(platform::TouchPhase phase, double x, double y)
    {
        runtime.queueTouch(phase, x, y);
        runtime.runOnce();
    }
    // A finger put down at one point, moved in steps to another, and lifted there.
    void stroke(double x0, double y0, double x1, double y1)
    {
        touch(platform::TouchPhase::Began, x0, y0);
        for (int i = 1; i <= 6; ++i)
            touch(platform::TouchPhase::Moved, x0 + (x1 - x0) * i / 6, y0 + (y1 - y0) * i / 6);
        touch(platform::TouchPhase::Ended, x1, y1);
    }
};

}
