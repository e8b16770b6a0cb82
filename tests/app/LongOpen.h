#pragma once
// What the app holds while it is left open, and a manual clock moved on by hours without stepping through
// the quiet time between its timers.

#include "ShellHarness.h"

#include "platform/TestDriver.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>

namespace longopen {

// What a steady screen must not pile up over time.
struct Holdings {
    size_t objects { 0 };
    size_t timers { 0 };
    size_t transitions { 0 };
    size_t listeners { 0 };
    size_t inFlight { 0 };
    size_t alerts { 0 };
    size_t logLines { 0 };
    size_t files { 0 };
    bool operator==(const Holdings&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Holdings& h)
{
    return out << "objects " << h.objects << ", timers " << h.timers << ", transitions " << h.transitions
               << ", listeners " << h.listeners << ", in flight " << h.inFlight << ", alerts " << h.alerts
               << ", log lines " << h.logLines << ", files " << h.files;
}

inline Holdings holdings(platform::TestDriver& driver)
{
    platform::Runtime& runtime = driver.runtime();
    Holdings h;
    h.objects = shelltest::countObjects(*runtime.stage());
    h.timers = runtime.timers().count();
    h.transitions = runtime.transitions().count();
    h.listeners = runtime.listenerCount();
    h.inFlight = runtime.requestsInFlight();
    h.alerts = runtime.alerts().all().size();
    h.logLines = runtime.log().lines().size();
    for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator(driver.documentsFolder()))
        ++h.files;
    return h;
}

// Moves the manual clock on by `ms`, firing every timer at its due time; while nothing moves, nothing is in
// flight and nothing is queued it jumps to the next due timer instead of stepping through the quiet time.
inline void fastForward(platform::TestDriver& driver, int64_t ms)
{
    platform::Runtime& runtime = driver.runtime();
    int64_t target = runtime.nowMs() + ms;
    while (runtime.nowMs() < target) {
        runtime.runOnce();
        if (runtime.http().isWaitingOnNetwork()) {
            runtime.http().wait(5);
            continue;
        }
        if (runtime.isQuiet() && runtime.requestsInFlight() == 0 && runtime.transitions().count() == 0) {
            std::optional<int64_t> due = runtime.timers().nextDue();
            driver.clock().setNow(due ? std::min(*due, target) : target);
            runtime.runOnce();
        } else {
            runtime.advance(std::min<int64_t>(16, target - runtime.nowMs()));
        }
    }
    driver.idle();
}

// `steps` steps of `stepMs` each.
inline void runFor(platform::TestDriver& driver, int64_t stepMs, int steps)
{
    for (int step = 0; step < steps; ++step)
        fastForward(driver, stepMs);
}

}
