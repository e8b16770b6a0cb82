/*
 * Follows scene changes through a log that two recording scenes share. A change runs exit on the
 * old scene and create on the new one straight away, then enter and the old scene's destroy once
 * the transition is over. Timers, replies and listeners belong to a visit, not to the scene
 * object, which is kept and used again. The tests move time on by hand through the driver, so
 * their results don't depend on the real clock.
 */
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Writes its name and the event to the shared log, and lets a test hook into create and destroy.
// The log is held by reference and must outlive the recorder.
struct Recorder : Scene {
    std::string name;
    std::vector<std::string>& log;
    std::vector<std::shared_ptr<Group>> views;
    nlohmann::json lastParams;
    std::function<void(SceneEvent&)> onCreate;
    std::function<void(SceneEvent&)> onDestroy;

    Recorder(std::string n, std::vector<std::string>& l)
        : name(std::move(n))
        , log(l)
    {
    }
    void create(SceneEvent& e) override
    {
        log.push_back(name + ".create");
        views.push_back(e.view);
        lastParams = e.params;
        if (onCreate)
            onCreate(e);
    }
    void enter(SceneEvent& e) override
    {
        // The parameters given to create must arrive again, unchanged, in enter.
        log.push_back(name + ".enter");
        EXPECT_EQ(e.params, lastParams);
    }
    void exit(SceneEvent&) override { log.push_back(name + ".exit"); }
    void destroy(SceneEvent& e) override
    {
        log.push_back(name + ".destroy");
        EXPECT_FALSE(e.view->isOnStage()) << "the old view is off the stage before destroy";
        if (onDestroy)
            onDestroy(e);
    }
};

// The order of the members matters: rt is taken from driver, and both recorders refer to log, so
// those must be built first and destroyed last.
struct Scenes : ::testing::Test {
    TestDriver driver;
    Runtime& rt = driver.runtime();
    std::vector<std::string> log;
    std::shared_ptr<Recorder> a = std::make_shared<Recorder>("A", log);
    std::shared_ptr<Recorder> b = std::make_shared<Recorder>("B", log);

    void SetUp() override
    {
        // The factory hands out the same object on each call, so a test can look at a recorder
        // across several visits.
        rt.scenes().registerScene("scripts.A", [this] { return a; });
        rt.scenes().registerScene("scripts.B", [this] { return b; });
        rt.gotoScene("scripts.A", { SceneEffect::None, 0, nullptr });
        // The change without an effect has finished by now, so the log starts empty with scene A
        // already entered.
        log.clear();
    }
};

TEST_F(Scenes, ChangeRunsTheEventsInOrderWithParamsAndDiscardsTheOldView)
{
    // Holding the view here keeps it alive after the change, so that its removal can be checked.
    // The child added next makes the later count of 0 mean something.
    auto oldView = a->view();
    rt.display().newRect(oldView, 10, 10);
    nlohmann::json params = { { "gameID", "17" }, { "roundID", 1 }, { "flag", true }, { "text", "true" } };
    rt.gotoScene("scripts.B", { SceneEffect::SlideLeft, 400, params });
    EXPECT_EQ(log, (std::vector<std::string> { "A.exit", "B.create" }));
    EXPECT_EQ(rt.scenes().currentSceneName(), "scripts.B");
    EXPECT_EQ(b->lastParams["roundID"], 1);
    EXPECT_NE(b->lastParams["flag"], b->lastParams["text"]); // true and "true" stay apart

    // Halfway through the 400 ms slide on a 640 wide stage, the new view has come from 640 to 320
    // and the old one has gone from 0 to -320.
    driver.advance(200);
    EXPECT_NEAR(b->view()->x(), 320, 1);
    EXPECT_NEAR(oldView->x(), -320, 1);
    EXPECT_TRUE(oldView->isOnStage());
    driver.advance(200);
    EXPECT_EQ(log, (std::vector<std::string> { "A.exit", "B.create", "B.enter", "A.destroy" }));
    EXPECT_FALSE(oldView->isOnStage());
    EXPECT_EQ(oldView->numChildren(), 0u);
    EXPECT_DOUBLE_EQ(b->view()->x(), 0);
    EXPECT_EQ(rt.sceneLayer()->numChildren(), 1u);
    EXPECT_EQ(rt.scenes().getScene("scripts.A"), a); // the scene object lives on
}

TEST_F(Scenes, ALateReplyAndATimerOfALeftSceneNeverRun)
{
    auto& http = *driver.scripted();
    http.queueHeldReply("{\"late\":true}");
    int replies = 0;
    int ticks = 0;
    int handedOver = 0;
    // No lifetime is given, so this request is bound to the current visit. The second one asks for
    // Lifetime::App, and its reply must still arrive after the change.
    rt.post("http://127.0.0.1/x", "a=1", [&](const HttpReply&) { ++replies; });
    http.queueHeldReply("{}");
    rt.post("http://127.0.0.1/y", "b=2", [&](const HttpReply&) { ++handedOver; }, Lifetime::App);
    auto guarded = rt.bindToVisit(std::function<void()>([&] { ++ticks; }));
    rt.startTimer(1000, [&] { ++ticks; }, TimerMode::Repeat);
    rt.addShakeListener([&] { ++ticks; });

    rt.gotoScene("scripts.B");
    driver.idle();
    // The replies are let go once scene A has been left. The 5000 ms that follow would also give
    // the repeating timer five ticks if it were still running.
    http.releaseHeld();
    rt.queueShake();
    driver.advance(5000);
    // The wrapped function can still be called after its visit has ended, but does nothing.
    guarded();
    EXPECT_EQ(replies, 0);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(http.requests().size(), 2u); // the requests themselves went out
    EXPECT_TRUE(rt.log().contains("after its scene was left"));
}

TEST_F(Scenes, ReEnteringTheCurrentSceneGivesAFreshViewAndKeepsTheNewVisit)
{
    int newVisitTicks = 0;
    int destroyTicks = 0;
    // The hooks are set after the fixture's own visit to A has begun, so just the new visit starts
    // this timer.
    a->onCreate = [&](SceneEvent&) { rt.startTimer(100, [&] { ++newVisitTicks; }); };
    a->onDestroy = [&](SceneEvent&) {
        rt.startTimer(10, [&] { ++destroyTicks; }); // the old visit is over: refused
        rt.cancelVisitTimers(); // must not reach the new visit's timer
    };
    auto first = a->view();
    rt.gotoScene("scripts.A");
    driver.idle();
    EXPECT_EQ(log, (std::vector<std::string> { "A.exit", "A.create", "A.enter", "A.destroy" }));
    EXPECT_NE(a->view(), first);
    EXPECT_TRUE(a->view()->isOnStage());
    EXPECT_FALSE(first->isOnStage());
    driver.advance(200);
    EXPECT_EQ(newVisitTicks, 1);
    EXPECT_EQ(destroyTicks, 0);
}

TEST_F(Scenes, ChangesAskedForDuringAChangeRunAfterIt)
{
    // This request is made inside the first change and is queued before the second request for B.
    // B's next create asks for A again, so four changes run: B, A, B, A.
    b->onCreate = [&](SceneEvent&) { rt.gotoScene("scripts.A"); };
    rt.gotoScene("scripts.B");
    rt.gotoScene("scripts.B"); // queued behind the first
    driver.idle();
    EXPECT_EQ(log,
        (std::vector<std::string> { "A.exit", "B.create", "B.enter", "A.destroy", "B.exit", "A.create", "A.enter",
            "B.destroy", "A.exit", "B.create", "B.enter", "A.destroy", "B.exit", "A.create", "A.enter", "B.destroy" }));
    EXPECT_EQ(driver.scene(), "scripts.A");
}

TEST_F(Scenes, BadNamesAndParamsAreLoggedNotFatal)
{
    rt.gotoScene("scripts.Missing");
    EXPECT_TRUE(rt.log().contains("no scene named scripts.Missing"));
    // An unknown name leaves the current scene in place.
    EXPECT_EQ(driver.scene(), "scripts.A");
    EXPECT_TRUE(parseParams("{not json", rt.log()).is_null());
    EXPECT_TRUE(rt.log().contains("not JSON"));
    EXPECT_EQ(parseParams("{\"n\":1}", rt.log())["n"], 1);
}

TEST_F(Scenes, TouchesWaitWhileScenesSlide)
{
    int touches = 0;
    // The rectangle sits on the stage and not in a scene's view, so it survives the change.
    auto rect = rt.display().newRect(rt.stage(), 640, 1136);
    rect->setReferencePoint(ReferencePoint::TopLeft);
    rect->onTouch = [&](const TouchEvent&) { return ++touches > 0; };
    rt.gotoScene("scripts.B");
    driver.tapAt(10, 10);
    EXPECT_EQ(touches, 0);
    driver.idle();
    driver.tapAt(10, 10);
    // One tap brings two touch events. The tap made during the slide is dropped, not delivered
    // late, or the count would be 4.
    EXPECT_EQ(touches, 2);
}

}
