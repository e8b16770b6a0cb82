/*
 * Draws the title bar chrome of a ListHelper in a booted offscreen shell and checks positions,
 * taps and cleanup. Each test passes a drawing callback to show(), which boots the harness,
 * registers a ChromeScreen holding that callback and enters its scene; entering builds the helper
 * and runs the callback. When show() returns, the tests look up drawn objects through the driver
 * and read the helper's state. Button callbacks run later, at the taps, so what they capture must
 * live in the test body.
 */
#include "ShellHarness.h"
#include "tests/TestArtifacts.h"

#include "app/scripts/shell/ListHelper.h"
#include "app/scripts/shell/Screen.h"
#include "platform/controls/Spinner.h"
#include "platform/controls/Stepper.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using shelltest::Boot;
using shelltest::ShellHarness;

constexpr const char* CHROME_SCENE = "test.Chrome";

// A screen whose drawing each test supplies; it keeps its ListHelper like every screen with a title bar.
class ChromeScreen final : public app::Screen {
public:
    using app::Screen::Screen;
    void enter(platform::SceneEvent& event) override
    {
        // A fresh helper has to measure before it draws, because the bar and its buttons are
        // placed from those numbers.
        m_listHelper = std::make_unique<app::ListHelper>(m_context);
        m_listHelper->calculateMeasurements();
        if (m_draw)
            m_draw(*m_listHelper, event.view);
    }
    void exit(platform::SceneEvent&) override
    {
        // The helper is gone once the scene is left, so helper() may be used only while this
        // screen is entered.
        m_listHelper->cleanup();
        m_listHelper.reset();
    }
    // Must be set before the scene is entered, since enter() reads it just once per entry; an
    // empty function draws nothing.
    std::function<void(app::ListHelper&, const std::shared_ptr<platform::Group>&)> m_draw;
};

class ChromeTest : public ::testing::Test {
protected:
    // Returns after the scene has been entered, so tests can use helper() at once. The draw
    // callback has already run by then, but the handlers it attached have not.
    void show(const std::string& device,
        std::function<void(app::ListHelper&, const std::shared_ptr<platform::Group>&)> draw)
    {
        Boot boot;
        boot.device = device;
        // Every request made during the boot gets an empty JSON object, unless a test later swaps
        // the responder.
        boot.responder = [](const platform::HttpRequest&) { return std::optional(shelltest::reply("{}")); };
        boot.before = [this, draw](app::AppContext& context) {
            m_screen = std::make_shared<ChromeScreen>(context);
            m_screen->m_draw = draw;
            // The factory hands out the one screen kept in m_screen, so the test inspects the same
            // object that the scene shows.
            context.runtime().scenes().registerScene(CHROME_SCENE, [this] { return m_screen; });
        };
        // The harness is stored before the scene change because draw callbacks use m_harness
        // themselves.
        m_harness = std::make_unique<ShellHarness>(boot);
        m_harness->driver().idle();
        m_harness->runtime().gotoScene(CHROME_SCENE);
        m_harness->driver().idle();
    }

    app::ListHelper& helper() { return *m_screen->listHelper(); }
    platform::TestDriver& driver() { return m_harness->driver(); }

    // Declared before the harness, so it is destroyed after it: the registered factory reads
    // m_screen through this and must find it alive as long as the harness exists.
    std::shared_ptr<ChromeScreen> m_screen;
    std::unique_ptr<ShellHarness> m_harness;
};

TEST_F(ChromeTest, TitleBarButtonsSpinnerStepperAndBadge)
{
    int backs = 0, adds = 0, round = 0;
    show("phone", [&](app::ListHelper& chrome, const std::shared_ptr<platform::Group>& view) {
        auto background = m_harness->runtime().display().newRect(view, 640, 1136);
        background->setReferencePoint(platform::ReferencePoint::TopLeft);
        chrome.drawTabBar(view, "Your Games");
        // With 2, 3 and 10 the stepper starts at 2 and runs from 1 to 3. The callback receives the
        // value after a step, so one tap on "+" stores 3 in round.
        chrome.drawRoundOf(2, 3, 10, view, [&round](int value) { round = value; });
        chrome.addBackButton(view, "Back", [&backs] { ++backs; });
        chrome.addButton(view, "add", [&adds] { ++adds; });
        chrome.addButton(view, "check", [] { FAIL() << "a second right-hand button replaced the first"; });
        chrome.startSpinner(view);
        // A second start must reuse the running spinner; the count of the view's children below
        // expects one.
        chrome.startSpinner(view);
        chrome.titleBarToFront();
        // The corner exists only once the right-hand button has been added. A failing ASSERT in
        // here leaves just the callback, and the test body after show() still runs.
        auto corner = chrome.getNotificationCoordForButton(app::ListHelper::RIGHTBUTTON);
        ASSERT_TRUE(corner.has_value());
        chrome.drawChatNotifier(view, corner->x, corner->y, platform::ReferencePoint::Center, 3);
        // A count of zero must draw no badge, which the search for "0" confirms.
        chrome.drawChatNotifier(view, 100, 600, platform::ReferencePoint::TopRight, 0);
    });
    const app::Measurements& m = helper().getMeasurements();

    auto bar = driver().find("images/gradient.jpg");
    ASSERT_TRUE(bar.has_value());
    EXPECT_DOUBLE_EQ(bar->bounds.top, 40);
    EXPECT_DOUBLE_EQ(bar->bounds.bottom, 40 + m.toolbarHeight);
    EXPECT_DOUBLE_EQ(bar->bounds.width(), 640);
    auto title = driver().find("Your Games");
    ASSERT_TRUE(title.has_value());
    EXPECT_EQ(title->colour, platform::WHITE);
    // The title sits a third of the way down the bar, not in its middle; half a unit of tolerance
    // allows for text measurement.
    EXPECT_NEAR(title->bounds.centerY(), 40 + 0.33 * m.toolbarHeight, 0.5);

    auto back = driver().find("Back");
    auto add = driver().find("add");
    ASSERT_TRUE(back && add);
    // Both buttons keep the same padding: the left one from 0, the right one from the view's width
    // of 640.
    EXPECT_DOUBLE_EQ(back->bounds.left, m.m_leftPadding);
    EXPECT_DOUBLE_EQ(add->bounds.right, 640 - m.m_leftPadding);
    EXPECT_NEAR(back->bounds.centerY(), 40 + m.button.y, 1e-9);
    EXPECT_NEAR(add->bounds.width(), m.button.width, 1e-9);

    auto stepper = std::dynamic_pointer_cast<platform::Stepper>(helper().roundOf()->child(0));
    ASSERT_TRUE(stepper);
    EXPECT_EQ(stepper->minimumValue(), 1);
    EXPECT_EQ(stepper->maximumValue(), 3);
    EXPECT_EQ(stepper->value(), 2);
    // The stepper's visible content ends 2 units above the lower edge of the bar.
    EXPECT_NEAR(stepper->contentBounds().bottom, 40 + m.toolbarHeight - 2, 1e-6);

    auto badge = driver().find("3");
    ASSERT_TRUE(badge.has_value());
    EXPECT_EQ(badge->colour, platform::WHITE);
    // The coordinate returned for the right-hand button is its top right corner, and the badge is
    // centred on it.
    EXPECT_NEAR(badge->bounds.centerX(), add->bounds.right, 1);
    EXPECT_NEAR(badge->bounds.centerY(), add->bounds.top, 1);
    EXPECT_FALSE(driver().find("0").has_value());

    auto spinner = std::dynamic_pointer_cast<platform::Spinner>(helper().spinner());
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(spinner->isRunning());
    size_t spinners = 0;
    for (const auto& child : m_screen->view()->children())
        spinners += std::dynamic_pointer_cast<platform::Spinner>(child) ? 1 : 0;
    EXPECT_EQ(spinners, 1u);

    EXPECT_TRUE(driver().screenshot(testsupport::artifactPath("chrome-phone.png")));

    ASSERT_TRUE(driver().tap("Back"));
    ASSERT_TRUE(driver().tap("add"));
    ASSERT_TRUE(driver().tap("+"));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(adds, 1);
    EXPECT_EQ(round, 3);

    // Stopping hides and halts the spinner; the pointer taken earlier still reaches the object for
    // these checks.
    helper().stopSpinner();
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(spinner->isRunning());
}

// A highest round of 1 leaves nothing to step through, so the round is written as a title and
// roundOf() stays null.
TEST_F(ChromeTest, OneRoundShowsItsTitleAndNoStepper)
{
    show("phone", [](app::ListHelper& chrome, const std::shared_ptr<platform::Group>& view) {
        chrome.drawTabBar(view, "");
        chrome.drawRoundOf(1, 1, 10, view, [](int) { });
    });
    EXPECT_TRUE(driver().isShowing("Round 1 of 10"));
    EXPECT_FALSE(helper().roundOf());
    EXPECT_FALSE(driver().find("+").has_value());
}

// The tap comes before the key, so the order of the entries in ran tells which handler each one
// reached.
TEST_F(ChromeTest, AndroidBackKeyRunsTheLatestHandlerWhileTheButtonKeepsItsFirst)
{
    std::vector<std::string> ran;
    show("android", [&ran](app::ListHelper& chrome, const std::shared_ptr<platform::Group>& view) {
        chrome.drawTabBar(view, "Chat");
        chrome.addBackButton(view, "Back", [&ran] { ran.push_back("first"); });
        chrome.addBackButton(view, "Back", [&ran] { ran.push_back("second"); });
    });
    ASSERT_TRUE(driver().tap("Back"));
    m_harness->runtime().queueKey({ "back", platform::KeyPhase::Down });
    m_harness->runtime().queueKey({ "back", platform::KeyPhase::Up });
    m_harness->settle();
    EXPECT_EQ(ran, (std::vector<std::string> { "first", "second" }));
    EXPECT_EQ(driver().findAll("Back").size(), 1u);
}

// Nothing is drawn at first, so the lookups give no value and the spinner calls do nothing. The
// second half draws, cleans up and draws again on the same helper.
TEST_F(ChromeTest, CleanupEmptiesTheRecordAndMissingPiecesAreQuiet)
{
    show("phone", [](app::ListHelper& chrome, const std::shared_ptr<platform::Group>&) {
        EXPECT_FALSE(chrome.getNotificationCoordForButton(app::ListHelper::LEFTBUTTON).has_value());
        EXPECT_FALSE(chrome.getNotificationCoordForButton(app::ListHelper::RIGHTBUTTON).has_value());
        chrome.titleBarToFront();
        chrome.stopSpinner();
        chrome.deleteSpinner();
    });
    auto view = m_screen->view();
    helper().drawTabBar(view, "First");
    helper().cleanup();
    EXPECT_TRUE(helper().getMeasurements().isEmpty());
    EXPECT_FALSE(driver().find("First").has_value());
    // cleanup() emptied the measurements, so they are computed anew before the next bar is drawn.
    helper().calculateMeasurements();
    helper().drawTabBar(view, "Again");
    // Drawing over an existing bar changes its title and adds no second background.
    helper().drawTabBar(view, "Renamed");
    EXPECT_TRUE(driver().isShowing("Renamed"));
    EXPECT_EQ(driver().findAll("images/gradient.jpg").size(), 1u);
    // Content starts where the bar ends, at 40 plus the toolbar height.
    EXPECT_DOUBLE_EQ(helper().getMeasurements().topLeft.y, helper().getMeasurements().toolbarHeight + 40);
}

TEST_F(ChromeTest, TheLastFailedAttemptStopsTheCurrentScreensSpinner)
{
    show("phone", [this](app::ListHelper& chrome, const std::shared_ptr<platform::Group>& view) {
        chrome.drawTabBar(view, "Games");
        chrome.startSpinner(view);
        // Failure is switched on only here, after the boot, so that the requests of the start-up
        // still succeed.
        m_harness->http().setResponder([](const platform::HttpRequest&) { return std::optional(shelltest::failure()); });
        m_harness->context().requests().requestWithRetry(m_harness->context().scriptUrl("getGames.php"), app::RequestMethod::POST);
    });
    // Lets the retries run out; the alert and the stopped spinner belong to the final failure. The
    // request was never given the helper, so the spinner is found through the current screen.
    driver().idle();
    ASSERT_TRUE(driver().alert().has_value());
    auto spinner = std::dynamic_pointer_cast<platform::Spinner>(helper().spinner());
    ASSERT_TRUE(spinner);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(spinner->isRunning());
}

}
