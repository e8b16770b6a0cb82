/*
 * Checks timers, transitions and idling on a manual clock that moves only when a test moves it, so
 * exact times can be expected without waiting. Tests register callbacks that count or record the
 * time, call advance, then compare. advance stops at each due moment on the way, so callbacks see
 * their own due time, while setting the clock directly skips those moments until runOnce is
 * called.
 */
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Timing : ::testing::Test {
    TestDriver driver;
    // Refers into driver, which therefore has to be declared first.
    Runtime& rt = driver.runtime();
};

TEST_F(Timing, ManualClockStartsAtWallTime)
{
    auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    // A minute of slack, in milliseconds, covers the time between the two readings.
    EXPECT_NEAR(static_cast<double>(rt.nowMs()), static_cast<double>(wall), 60000);
}

TEST_F(Timing, OneShotAndRepeatingTimersFireAsTheClockPasses)
{
    std::vector<std::string> fired;
    int64_t start = rt.nowMs();
    rt.startTimer(100, [&] { fired.push_back("once@" + std::to_string(rt.nowMs() - start)); });
    auto repeat = rt.startTimer(
        30, [&] { fired.push_back("tick@" + std::to_string(rt.nowMs() - start)); }, TimerMode::Repeat);
    // One millisecond short of the one-shot timer: the repeating one is due at 30, 60 and 90, and
    // nothing else may fire.
    driver.advance(99);
    EXPECT_EQ(fired, (std::vector<std::string> { "tick@30", "tick@60", "tick@90" }));
    driver.advance(1);
    EXPECT_EQ(fired.back(), "once@100");
    EXPECT_TRUE(rt.cancelTimer(repeat));
    driver.advance(1000);
    // Three ticks and the one-shot make four. The further 1000 ms add none, because the repeating
    // timer was cancelled.
    EXPECT_EQ(fired.size(), 4u);
    EXPECT_FALSE(rt.cancelTimer(repeat)); // twice: a log line, nothing else
    EXPECT_TRUE(rt.log().contains("already cancelled"));
}

TEST_F(Timing, ATimerMayCancelAnotherDueAtTheSameTime)
{
    int fired = 0;
    // Declared before the first timer because its callback captures it by reference; it is filled
    // in before the clock moves.
    TimerHandle second;
    rt.startTimer(10, [&] {
        ++fired;
        rt.cancelTimer(second);
    });
    second = rt.startTimer(10, [&] { ++fired; });
    driver.advance(10);
    // Timers due together run in the order they were started, and one cancelled during that pass
    // is skipped even though it was already due.
    EXPECT_EQ(fired, 1);
}

TEST_F(Timing, TransitionsMoveLinearlyAndCompleteOnce)
{
    auto rect = rt.display().newRect(rt.stage(), 10, 10);
    int completed = 0;
    rt.transitionTo(rect, { .x = 100, .alpha = 0, .rotation = 90 }, 400, [&] { ++completed; });
    driver.advance(100);
    // A quarter of the 400 ms has passed, so x is a quarter of the way from 0 to 100, alpha has
    // dropped from 1 to 0.75 and rotation is 22.5 of 90. y was not named and must not move.
    EXPECT_NEAR(rect->x(), 25, 1e-9);
    EXPECT_NEAR(rect->alpha(), 0.75, 1e-9);
    EXPECT_NEAR(rect->rotation(), 22.5, 1e-9);
    EXPECT_DOUBLE_EQ(rect->y(), 0);
    driver.advance(300);
    EXPECT_DOUBLE_EQ(rect->x(), 100);
    EXPECT_EQ(completed, 1);
    driver.advance(500);
    EXPECT_EQ(completed, 1);

    auto moving = rt.transitionTo(rect, { .y = 50 }, 100, [&] { ++completed; });
    driver.advance(50);
    EXPECT_TRUE(rt.cancelTransition(moving));
    driver.advance(100);
    // Cancelled halfway from 0 to 50, the object stays at 25; it neither jumps to the end nor goes
    // back, and the callback is not run.
    EXPECT_DOUBLE_EQ(rect->y(), 25);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(rt.cancelTransition(moving));

    // An object that dies ends its transition without a callback.
    auto gone = rt.display().newRect(nullptr, 5, 5);
    rt.transitionTo(gone, { .x = 10 }, 100, [&] { ++completed; });
    // The rectangle has no parent, so this drops the last reference the test knows of. The
    // transition must not keep the object alive.
    gone.reset();
    driver.advance(200);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(rt.transitions().count(), 0u);
}

TEST_F(Timing, TwoRuntimesInOneProcessKeepTheirOwnTime)
{
    TestDriver other;
    int mine = 0;
    int theirs = 0;
    rt.startTimer(50, [&] { ++mine; });
    other.runtime().startTimer(50, [&] { ++theirs; });
    driver.advance(60);
    EXPECT_EQ(mine, 1);
    // The second runtime has a timer of the same length, but its clock has not moved yet.
    EXPECT_EQ(theirs, 0);
    other.advance(60);
    EXPECT_EQ(theirs, 1);

    // Fonts belong to each runtime: one runtime ending leaves the other's text working.
    {
        TestDriver third;
        third.runtime().display().newText(third.runtime().stage(), { "Third", APP_FONT, 20 });
    }
    auto text = rt.display().newText(rt.stage(), { "Still here", APP_FONT, 20 });
    EXPECT_GT(text->width(), 50);
    EXPECT_TRUE(driver.screenshot(std::filesystem::temp_directory_path() / "tarrowind-two-runtimes.png"));
    std::filesystem::remove(std::filesystem::temp_directory_path() / "tarrowind-two-runtimes.png");
}

TEST_F(Timing, IdleStopsWhenNothingIsDueSoon)
{
    int soon = 0;
    int later = 0;
    rt.startTimer(1500, [&] { ++soon; });
    rt.startTimer(60000, [&] { ++later; });
    int64_t start = rt.nowMs();
    driver.idle();
    EXPECT_EQ(soon, 1);
    EXPECT_EQ(later, 0);
    // idle may run on to the timer at 1500 ms but must give up before the one at 60000 ms, so
    // little time passes.
    EXPECT_LT(rt.nowMs() - start, 5000);
}

}

namespace {

TEST_F(Timing, ARepeatingTimerThatFellBehindFiresOnceAndKeepsItsRhythm)
{
    std::vector<int64_t> fired;
    int64_t start = rt.nowMs();
    rt.startTimer(30, [&] { fired.push_back(rt.nowMs() - start); }, TimerMode::Repeat);
    // Jumps the clock without running anything, whereas advance would have fired each tick on its
    // way.
    driver.clock().setNow(start + 305); // ten ticks missed while nothing ran
    rt.runOnce();
    EXPECT_EQ(fired, (std::vector<int64_t> { 305 }));
    driver.advance(25);
    // The next tick falls on the original grid, at 11 times 30, and not 30 ms after the late one,
    // which would be 335.
    EXPECT_EQ(fired, (std::vector<int64_t> { 305, 330 }));
}

}
