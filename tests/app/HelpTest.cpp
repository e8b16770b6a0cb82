/*
 * Walks the help tour, a chain of scenes that each show a picture and a button to the next one.
 * The parameters handed to the first scene travel along the chain and must reach the scene where
 * the tour ends. That is the games list for a known player and the login when there is no player
 * id. The picture's size is checked as plain arithmetic first and then on the laid out screen.
 */
#include "ChatSideHarness.h"

#include "app/scripts/side/Help.h"

#include <gtest/gtest.h>

namespace {

using sidetest::json;
using sidetest::SideApp;

TEST(HelpTexts, PicturesKeepTheirShapeBelowTheTitleBar)
{
    // The free height limits the size here: 1024 - 52.8 = 971.2, and the width follows from the
    // picture's shape.
    platform::Size tablet = app::helpPictureSize(768, 1024, 52.8);
    EXPECT_NEAR(tablet.height, 971.2, 1e-9);
    EXPECT_NEAR(tablet.width, 549.3, 0.05);
    // Here the width is the limit. The free height of 2239.6 would need a width of about 1267, so
    // 1080 is used and the height shrinks with it.
    platform::Size tall = app::helpPictureSize(1080, 2400, 160.4);
    EXPECT_DOUBLE_EQ(tall.width, 1080);
    EXPECT_NEAR(tall.height, 1909.4, 0.05);
}

// Needs a void return type because of the ASSERTs, which leave this helper but not the calling
// test. The idle after a tap lets the scene change finish before the next page is checked.
void walkTheTour(SideApp& app, const json& params, const std::string& end)
{
    app.open(app::HELP_SCENE, params);
    for (int page = 1; page <= app::HELP_PAGES; ++page) {
        ASSERT_EQ(app.driver().scene(), app::helpSceneName(page));
        EXPECT_TRUE(app.shows("Help"));
        EXPECT_TRUE(app.shows(app::helpPicture(page)));
        ASSERT_TRUE(app.driver().tap(page < app::HELP_PAGES ? "Next" : "check")) << page;
        app.driver().idle();
    }
    EXPECT_EQ(app.driver().scene(), end);
    EXPECT_EQ(app.entriesOf(end).back(), params);
}

TEST(Help, FromTheGamesListTheTourEndsThereWithTheSameParameters)
{
    SideApp app;
    walkTheTour(app, json::object(), "scripts.ListOfGames");

    app.open(app::HELP_SCENE, json::object());
    ASSERT_TRUE(app.driver().tap("Next"));
    app.driver().idle();
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    // Back retraces the tour page by page; from the first page it leaves for the scene where the
    // tour would end.
    EXPECT_EQ(app.driver().scene(), app::HELP_SCENE);
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), "scripts.ListOfGames");
    EXPECT_EQ(app.entriesOf("scripts.ListOfGames").back(), json::object());
}

TEST(Help, AfterAccountCreationTheTourEndsAtTheLogin)
{
    // An empty player id and an unset one must both lead to the login. The null parameters must
    // also arrive there as null, not as an empty object.
    for (bool empty : { false, true }) {
        SideApp app("phone", false);
        if (empty)
            app.state().m_playerID = "";
        else
            app.state().m_playerID.reset();
        walkTheTour(app, json(), "scripts.Login");
        app.open(app::HELP_SCENE);
        ASSERT_TRUE(app.driver().tap("Back"));
        app.driver().idle();
        EXPECT_EQ(app.driver().scene(), "scripts.Login");
    }
}

TEST(Help, ThePictureLiesRightBelowTheTitleBar)
{
    for (const char* device : { "phone", "tablet", "android" }) {
        SideApp app(device);
        app.open(app::HELP3_SCENE, json { { "from", "test" } });
        auto picture = app.driver().find(app::helpPicture(3));
        ASSERT_TRUE(picture) << device;
        platform::Size content = app.runtime().contentSize();
        EXPECT_NEAR(0.5 * (picture->bounds.left + picture->bounds.right), 0.5 * content.width, 0.5) << device;
        auto screen = std::dynamic_pointer_cast<app::Screen>(app.runtime().scenes().getScene(app::HELP3_SCENE));
        ASSERT_TRUE(screen && screen->listHelper());
        // Measurements come from the screen itself, so the expected position follows each device's
        // title bar.
        const app::Measurements& m = screen->listHelper()->getMeasurements();
        EXPECT_NEAR(picture->bounds.top, m.topLeft.y, 0.5) << device;
        platform::Size size = app::helpPictureSize(content.width, content.height, m.toolbarHeight);
        EXPECT_NEAR(picture->bounds.bottom - picture->bounds.top, size.height, 0.5) << device;
        app.screenshot(std::string("help-") + device + ".png");
    }
}

}
