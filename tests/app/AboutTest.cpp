/*
 * Drives the about screen through SideApp and checks its text, its buttons and the way back to the
 * list of games. The default app shows no EULA button; the one made for "android" shows it beside
 * Go.
 */
#include "ChatSideHarness.h"

#include "app/scripts/side/About.h"
#include "platform/controls/ControlLook.h"

#include <gtest/gtest.h>

namespace {

using sidetest::json;
using sidetest::SideApp;

TEST(About, TheBlockNamesTheVersionAndGoOpensTheWebsite)
{
    SideApp app;
    // Checked before and after opening, so the Ios look is shown to come with the scene.
    EXPECT_EQ(platform::controlLook(app.runtime()), platform::ControlLook::Plain);
    app.open(app::ABOUT_SCENE);
    EXPECT_EQ(platform::controlLook(app.runtime()), platform::ControlLook::Ios);
    std::string block = app::aboutText({}, 217, app::defaultConfig().m_websiteUrl);
    auto shown = app.driver().find(block);
    ASSERT_TRUE(shown);
    std::istringstream lines(block);
    std::string line;
    // Three reads leave the block's third line in `line`.
    for (int i = 0; i < 3; ++i)
        std::getline(lines, line);
    EXPECT_EQ(line, "Version: 217");
    EXPECT_NE(block.find("\nAttribution:\n"), std::string::npos);
    EXPECT_FALSE(app.driver().find("EULA"));
    app.screenshot("about-phone.png");

    ASSERT_TRUE(app.driver().tap("Go"));
    // The cast gives null unless the runtime's opener is the recording one, which keeps the
    // addresses it was asked to open.
    auto* opener = dynamic_cast<platform::RecordingUrlOpener*>(&app.runtime().urlOpener());
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->opened(), std::vector<std::string> { app::defaultConfig().m_websiteUrl });

    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), "scripts.ListOfGames");
    EXPECT_EQ(app.entriesOf("scripts.ListOfGames").back(), json::object());
}

TEST(About, OnAndroidTheEulaButtonStandsBesideGo)
{
    SideApp app("android");
    app.open(app::ABOUT_SCENE);
    auto go = app.driver().find("Go");
    auto eula = app.driver().find("EULA");
    ASSERT_TRUE(go && eula);
    double width = app.runtime().contentSize().width;
    // On a width of 320 the centres would be 105.6 for Go and 211.2 for EULA, give or take 1.
    EXPECT_NEAR(0.5 * (go->bounds.left + go->bounds.right), 0.33 * width, 1);
    EXPECT_NEAR(0.5 * (eula->bounds.left + eula->bounds.right), 0.66 * width, 1);
    EXPECT_NEAR(go->bounds.centerY(), eula->bounds.centerY(), 1); // the labels, each fitted to its button
    app.screenshot("about-android.png");
}

}
