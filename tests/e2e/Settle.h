#pragma once
// Lets an app driven against the real server run until no request is under way and nothing moves.

#include "platform/Runtime.h"
#include "platform/TestDriver.h"

namespace e2etest {

inline void settle(platform::TestDriver& driver)
{
    platform::Runtime& runtime = driver.runtime();
    for (int round = 0; round < 500; ++round) {
        driver.idle();
        if (runtime.requestsInFlight() == 0 && runtime.isQuiet())
            return;
        runtime.http().wait(10);
        runtime.runOnce();
    }
}

}
