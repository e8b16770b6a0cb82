/*
 * Checks who receives a touch: the front-most visible object, then its parents, then what lies
 * below, until a handler returns true. Boxes write their name and the phase to a shared log, and
 * tests compare that log after sending touches. Further tests cover focus, which overrides the
 * position, taps derived from touches, and alerts, which stand in front of everything.
 */
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Touch : ::testing::Test {
    TestDriver driver;
    Runtime& rt = driver.runtime();
    std::vector<std::string> log;

    // The handler copies name and consume, since it outlives this call. Without a parent the box
    // goes straight on the stage, in front of what was added before.
    std::shared_ptr<Rect> box(const std::string& name, double x, double y, double size, bool consume = true,
        std::shared_ptr<Group> parent = nullptr)
    {
        auto rect = rt.display().newRect(parent ? parent : rt.stage(), size, size);
        rect->setPosition(x, y);
        rect->setName(name);
        rect->onTouch = [this, name, consume](const TouchEvent& e) {
            log.push_back(name + ":" + phaseName(e.phase));
            return consume;
        };
        return rect;
    }
    void touch(TouchPhase phase, double x, double y)
    {
        // Queuing alone delivers nothing; the handlers run inside runOnce, so the log is complete
        // when this returns.
        rt.queueTouch(phase, x, y);
        rt.runOnce();
    }
};

TEST_F(Touch, TopMostVisibleObjectGetsItAndTrueConsumes)
{
    box("bottom", 100, 100, 50);
    auto top = box("top", 100, 100, 50);
    driver.tapAt(100, 100);
    // Both boxes cover the same spot, and the later one is in front. As it returns true, the lower
    // one hears nothing.
    EXPECT_EQ(log, (std::vector<std::string> { "top:began", "top:ended" }));

    log.clear();
    top->setVisible(false);
    driver.tapAt(100, 100);
    EXPECT_EQ(log, (std::vector<std::string> { "bottom:began", "bottom:ended" }));

    // A hidden group hides its children from touches too.
    log.clear();
    top->setVisible(true);
    auto group = rt.display().newGroup(rt.stage());
    box("inner", 100, 100, 50, true, group);
    // The group is in front of "top" and its child is itself visible, so only the group's own
    // state keeps the touch away.
    group->setVisible(false);
    driver.tapAt(100, 100);
    EXPECT_EQ(log, (std::vector<std::string> { "top:began", "top:ended" }));
    // An object at alpha 0 still takes touches.
    log.clear();
    group->setVisible(true);
    group->setAlpha(0);
    driver.tapAt(100, 100);
    EXPECT_EQ(log.front(), "inner:began");
}

TEST_F(Touch, UnconsumedTouchGoesToParentThenBelow)
{
    box("below", 100, 100, 50);
    auto group = rt.display().newGroup(rt.stage());
    group->onTouch = [this](const TouchEvent& e) {
        log.push_back(std::string("group:") + phaseName(e.phase));
        return false;
    };
    box("child", 100, 100, 50, false, group);
    driver.tapAt(100, 100);
    // Two refusals pass the began phase on to "below". The ended phase then goes only to the box
    // that accepted, not again to those that refused.
    EXPECT_EQ(log, (std::vector<std::string> { "child:began", "group:began", "below:began", "below:ended" }));
    log.clear();
    driver.tapAt(400, 400); // nothing there
    EXPECT_TRUE(log.empty());
}

TEST_F(Touch, FocusKeepsTheTouchUntilItEndsOrTheObjectGoes)
{
    auto card = box("card", 100, 100, 50);
    box("other", 300, 300, 50);
    card->onTouch = [this](const TouchEvent& e) {
        log.push_back(std::string("card:") + phaseName(e.phase));
        // Takes focus in the began phase, so the later phases come here wherever the finger goes.
        if (e.phase == TouchPhase::Began)
            rt.setFocus(e.target);
        return true;
    };
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Moved, 300, 300); // over "other": still the card's
    touch(TouchPhase::Ended, 300, 300);
    EXPECT_EQ(log, (std::vector<std::string> { "card:began", "card:moved", "card:ended" }));
    // Focus ends with the touch; nobody has to clear it.
    EXPECT_EQ(rt.focus(), nullptr);

    log.clear();
    touch(TouchPhase::Began, 100, 100);
    // The test still holds the card, so the object lives on but is no longer on the stage. That is
    // enough to stop delivery and drop the focus.
    card->removeSelf();
    touch(TouchPhase::Moved, 120, 120); // a touch on a removed object: logged, nobody runs
    touch(TouchPhase::Ended, 120, 120);
    EXPECT_EQ(log, (std::vector<std::string> { "card:began" }));
    EXPECT_EQ(rt.focus(), nullptr);
    EXPECT_TRUE(rt.log().contains("was removed"));

    rt.setFocus(card); // not on the stage: refused
    EXPECT_EQ(rt.focus(), nullptr);
}

TEST_F(Touch, TapFollowsOnlyATouchThatStayedPut)
{
    // This box refuses its touches, which shows that a tap does not depend on the touch having
    // been consumed.
    auto button = box("button", 100, 100, 80, false);
    int taps = 0;
    button->onTap = [&](const TapEvent&) {
        ++taps;
        return true;
    };
    driver.tapAt(100, 100);
    EXPECT_EQ(taps, 1);
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Moved, 130, 100);
    touch(TouchPhase::Ended, 100, 100);
    // The finger ends where it began, but it was 30 pixels away in between. The path counts, not
    // just the two end points, so the tap count stays at 1.
    EXPECT_EQ(taps, 1);
}

TEST_F(Touch, AnAlertBlocksTouchesBelowAndTheBackKeyClosesIt)
{
    box("under", 320, 568, 400);
    std::vector<AlertResult> answers;
    rt.showAlert("Title", "Text", { "Yes", "No" }, [&](const AlertResult& r) { answers.push_back(r); });
    rt.showAlert("Second", "On top", { "OK" }, [&](const AlertResult& r) { answers.push_back(r); });
    driver.tapAt(5, 5);
    EXPECT_TRUE(log.empty());
    // Alerts stack, and the newest one is on top and answers first.
    EXPECT_EQ(driver.alert()->title, "Second");

    rt.queueKey({ "back", KeyPhase::Up });
    rt.runOnce();
    ASSERT_EQ(answers.size(), 1u);
    // The back key acts on the top alert only. It reports Closed, not a button, and leaves the
    // first alert open.
    EXPECT_EQ(answers[0].action, AlertAction::Closed);

    ASSERT_TRUE(driver.tap("No")); // through a real touch on the drawn button
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].action, AlertAction::Clicked);
    // Indexes start at 0, so "No" in { "Yes", "No" } is 1.
    EXPECT_EQ(answers[1].index, 1);
    EXPECT_FALSE(driver.alert());
    driver.tapAt(320, 568);
    // With both alerts gone, the box below gets touches again.
    EXPECT_EQ(log.front(), "under:began");
}

}
