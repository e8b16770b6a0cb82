/*
 * Opens a real window on a runtime, draws a frame, reads pixels back and feeds in simulated input.
 * The runtime works in content pixels of the chosen device while the window is scaled down to the
 * screen, so both drawing and input cross that scale. Input takes two steps: pumpEvents turns
 * window events into runtime events, and runOnce hands them to the listeners.
 */
#include "platform/Runtime.h"
#include "platform/ScriptedHttpClient.h"
#include "platform/WindowBackEnd.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

// Needs a display: ./dev test runs every test under Xvfb.
TEST(Window, OpensScalesToFitAndDraws)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display (run under xvfb-run)";
    // Xvfb's GL stack keeps allocations the leak checker cannot attribute; SDL's own software path draws
    // the same frame without it.
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    RuntimeOptions options;
    options.clock = std::make_shared<ManualClock>();
    options.http = std::make_shared<ScriptedHttpClient>();
    options.device = *DeviceProfile::byName("tablet");
    options.logger = std::make_shared<Logger>(false);
    options.logger->info("window test");
    Runtime runtime(options);
    runtime.setBackground({ 0, 0, 255, 255 });
    // A quarter of the 1536 by 2048 content, placed at the top left, so the frame has a known red
    // part and a known blue one.
    auto rect = runtime.display().newRect(runtime.stage(), 768, 1024);
    rect->setReferencePoint(ReferencePoint::TopLeft);
    rect->setFillColour({ 255, 0, 0, 255 });

    WindowBackEnd window(runtime);
    ASSERT_TRUE(window.isOpen()) << runtime.log().lines().back();
    EXPECT_LE(window.windowHeight(), 1024); // 2048 content pixels never fit a 1024-line screen unscaled
    // The scale must be the same both ways, or the picture would be stretched.
    EXPECT_NEAR(static_cast<double>(window.windowWidth()) / window.windowHeight(), 1536.0 / 2048.0, 0.01);

    EXPECT_TRUE(window.pumpEvents());
    window.drawFrame();
    // Positions are in content pixels, not window pixels: (1400, 1900) would lie outside the
    // scaled window. Both are read before present, because SDL does not keep the back buffer's
    // contents after it.
    Colour inside = window.readPixel(100, 100);
    Colour outside = window.readPixel(1400, 1900);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.b, 0);
    EXPECT_EQ(outside.b, 255);
    EXPECT_EQ(outside.r, 0);
    window.present();

    // The mouse is the finger and Escape the back key.
    std::vector<std::string> seen;
    std::vector<TouchEvent> touches;
    rect->onTouch = [&](const TouchEvent& e) {
        touches.push_back(e);
        seen.push_back(phaseName(e.phase));
        return true;
    };
    runtime.addKeyListener([&](const KeyEvent& e) {
        seen.push_back(e.keyName);
        return true;
    });
    runtime.addSystemListener([&](const SystemEvent& e) { seen.push_back(systemEventName(e.type)); });
    runtime.addShakeListener([&] { seen.push_back("shake"); });
    // All three points lie inside the red rectangle, which reaches to (768, 1024), so its handler
    // sees the whole touch.
    window.simulate(WindowInput::MouseDown, 700, 1000);
    window.simulate(WindowInput::MouseMove, 720, 1000);
    window.simulate(WindowInput::MouseUp, 720, 1000);
    window.simulate(WindowInput::EscapeDown);
    window.simulate(WindowInput::F2);
    window.simulate(WindowInput::Minimise);
    window.simulate(WindowInput::Restore);
    EXPECT_TRUE(window.pumpEvents());
    runtime.runOnce();
    // One list for all listeners, so the order between touches, keys and system events is checked
    // as well.
    EXPECT_EQ(seen,
        (std::vector<std::string> { "began", "moved", "ended", "back", "shake", "applicationSuspend",
            "applicationResume" }));
    ASSERT_EQ(touches.size(), 3u);
    // The slack is for rounding: at half scale, one window pixel covers two content pixels.
    EXPECT_NEAR(touches[0].x, 700, 3); // back in content pixels
    EXPECT_NEAR(touches[0].y, 1000, 3);
    window.simulate(WindowInput::Close);
    // After Close, a false result tells the caller's loop to stop.
    EXPECT_FALSE(window.pumpEvents());
}

}
