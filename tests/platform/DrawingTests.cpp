#include "platform/TestDriver.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Blank : Scene { };

// A screen's view with one drawing open; everything the callbacks see is counted in `ran`.
struct Drawings : ::testing::Test {
    TestDriver driver;
    Runtime& rt = driver.runtime();
    std::shared_ptr<Blank> a = std::make_shared<Blank>();
    std::shared_ptr<Blank> b = std::make_shared<Blank>();
    int ran = 0;

    void SetUp() override
    {
        rt.scenes().registerScene("scripts.A", [this] { return a; });
        rt.scenes().registerScene("scripts.B", [this] { return b; });
        rt.gotoScene("scripts.A", { SceneEffect::None, 0, nullptr });
    }

    // One of each thing a drawing owns, each adding to `ran` when its callback runs.
    void registerOneOfEach(Lifetime lifetime = Lifetime::Drawing)
    {
        driver.scripted()->queueHeldReply("{}");
        rt.post("http://127.0.0.1/x", "a=1", [this](const HttpReply&) { ++ran; }, lifetime);
        rt.startTimer(100, [this] { ++ran; }, TimerMode::Repeat, lifetime);
        rt.transitionTo(rt.display().newRect(a->view(), 5, 5), TransitionTarget { .x = 50 }, 200, [this] { ++ran; },
            lifetime);
        rt.addShakeListener([this] { ++ran; }, lifetime);
    }
    void deliverEverything()
    {
        driver.scripted()->releaseHeld();
        rt.queueShake();
        driver.advance(1000);
    }
};

TEST_F(Drawings, ANewDrawingEndsTheOldOneAndTakesItsLayerOffTheStage)
{
    auto first = rt.beginDrawing(a->view());
    auto adopted = rt.display().newRect(rt.stage(), 5, 5); // drawn outside the layer
    first->adopt(adopted);
    rt.display().newText(first->layer(), { .text = "old" });
    registerOneOfEach();
    auto guarded = rt.bindToDrawing(std::function<void()>([this] { ++ran; }));

    auto second = rt.beginDrawing(a->view());
    deliverEverything();
    guarded();
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(first->isActive());
    EXPECT_FALSE(first->layer()->isOnStage());
    EXPECT_FALSE(adopted->isOnStage());
    EXPECT_EQ(rt.currentDrawing(), second);
    EXPECT_EQ(a->view()->numChildren(), 1u + 1u); // the new layer and the transition's rect
    EXPECT_EQ(rt.timers().count(), 0u);
}

TEST_F(Drawings, WhatTheOpenDrawingOwnsRunsAndWhatOutlivesItKeepsRunning)
{
    registerOneOfEach(Lifetime::Visit);
    auto drawing = rt.beginDrawing(a->view());
    registerOneOfEach();
    deliverEverything();
    EXPECT_GE(ran, 8); // both sets ran (the timers more than once)

    ran = 0;
    rt.beginDrawing(a->view());
    rt.queueShake();
    driver.advance(100);
    EXPECT_EQ(ran, 1 + 1); // the visit's shake listener and timer, not the ended drawing's
}

TEST_F(Drawings, LeavingTheVisitEndsTheDrawingAndANewVisitStartsWithoutOne)
{
    auto drawing = rt.beginDrawing(a->view());
    registerOneOfEach();
    rt.gotoScene("scripts.B", { SceneEffect::None, 0, nullptr });
    deliverEverything();
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(drawing->isActive());
    EXPECT_EQ(rt.currentDrawing(), nullptr);
    EXPECT_EQ(rt.ownerFor(Lifetime::Drawing), rt.currentVisit());

    rt.gotoScene("scripts.A", { SceneEffect::None, 0, nullptr });
    EXPECT_EQ(rt.currentDrawing(), nullptr); // the old drawing does not come back with the scene
}

TEST_F(Drawings, DroppingTheDrawingEndsIt)
{
    auto drawing = rt.beginDrawing(a->view());
    auto layer = drawing->layer();
    registerOneOfEach();
    drawing.reset();
    deliverEverything();
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(layer->isOnStage());
}

}
