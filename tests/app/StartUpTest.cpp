/*
 * Runs the app's whole start in the harness against a scripted server, from the first empty post
 * to the login scene, and then sends it system events, keys and notifications. Some tests answer a
 * request by hand to see the state before the reply; others install a responder that replies by
 * itself. Boot.before prepares documents or the push token ahead of the start, and Boot.after
 * registers scenes. The device settings file carries the rating count from one start to the next,
 * so the rating tests write it first and read it back at the end.
 */
#include "ShellHarness.h"

#include "app/scripts/shell/AndroidManager.h"
#include "app/scripts/shell/DefaultManager.h"
#include "app/scripts/shell/SettingsManager.h"
#include "app/scripts/shell/iPadManager.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using shelltest::BASE_URL;
using shelltest::Boot;
using shelltest::ShellHarness;

// An empty object is enough for every request made here, since the start moves on to login
// whatever the body says.
std::optional<platform::HttpReply> answerAll(const platform::HttpRequest&)
{
    return shelltest::reply("{}");
}

TEST(StartUp, StateServicesAndOneEmptyPostBeforeAnyScreen)
{
    ShellHarness h;
    const app::State& state = h.state();
    // Just the first four calls are compared, so later tracking may grow without breaking this
    // test. Their order matters: the visit opens before anything is tracked.
    std::vector<std::string> firstCalls(h.analytics().calls().begin(), h.analytics().calls().begin() + 4);
    EXPECT_EQ(firstCalls, (std::vector<std::string> { "newVisit", "track iPhone", "track iPhone OS", "track Version 217" }));
    EXPECT_EQ(state.m_playerID, "");
    EXPECT_EQ(state.m_email, "");
    EXPECT_EQ(state.m_version, 217);
    EXPECT_EQ(state.m_key, app::defaultConfig().m_requestKey);
    EXPECT_EQ(state.m_appID, app::defaultConfig().m_appID);
    EXPECT_EQ(state.m_url, BASE_URL);
    EXPECT_EQ(state.m_font, "Copperplate Gothic Bold");
    // The default start leaves no settings, no remembered or guest login and no refresh time
    // behind.
    EXPECT_FALSE(state.m_settings || state.m_remember || state.m_guest || state.m_lastRefresh);
    EXPECT_FALSE(state.m_testing || state.m_debugStatements);
    EXPECT_NE(dynamic_cast<app::NoAdManager*>(state.m_adManager.get()), nullptr);
    EXPECT_NE(dynamic_cast<app::DefaultManager*>(state.m_manager.get()), nullptr);

    ASSERT_GE(h.driver().requests().size(), 1u);
    EXPECT_EQ(h.requestsTo(BASE_URL), 1u);
    EXPECT_EQ(h.driver().requests()[0].url, BASE_URL);
    EXPECT_EQ(h.driver().requests()[0].body, "");
    // The first post is still unanswered, so no scene has been entered: the empty name proves that
    // the start waits for the server.
    EXPECT_EQ(h.driver().scene(), "");

    // The body is not read as JSON; any reply lets the start go on, and the post is not repeated.
    ASSERT_TRUE(h.http().answer(0, "anything at all"));
    h.driver().idle();
    EXPECT_EQ(h.driver().scene(), app::LOGIN_SCENE);
    EXPECT_EQ(h.requestsTo(BASE_URL), 1u);
}

TEST(StartUp, PushRegistrationBeforeAnyLoginSendsAnEmptyPlayer)
{
    ShellHarness h;
    h.settle();
    ASSERT_EQ(h.requestsTo(BASE_URL + std::string("/registerDevice.php")), 1u);
    const auto& request = h.driver().requests().back();
    // token() is dereferenced, so this test relies on a device that has a token; the case without
    // one has its own test below.
    std::string token = *h.runtime().push().token();
    EXPECT_EQ(h.state().m_deviceID, token);
    // The body is compared as one string, so the order of the fields is part of the check. The
    // player is empty because nobody has logged in, platform=2 is the id of the phone's manager,
    // and the token and the bundle name are sent url-encoded.
    EXPECT_EQ(request.body,
        "playerID=&deviceID=" + app::urlencode(std::string_view(token)) + "&platform=2&deviceType=iPhone&key="
            + app::defaultConfig().m_requestKey + "&version=217&appBundle="
            + app::urlencode(std::string_view(app::defaultConfig().m_appID)));
}

TEST(StartUp, WithoutNetworkSixAttemptsOneAlertThenAskedAgainUntilTheServerAnswers)
{
    Boot boot;
    // Captured by reference, so changing it later in the test changes the replies to requests made
    // from then on.
    bool networkBack = false;
    boot.responder = [&networkBack](const platform::HttpRequest& request) -> std::optional<platform::HttpReply> {
        // Just the start-up address fails. The push registration succeeds, so the alert below
        // belongs to the start alone.
        if (request.url == BASE_URL && !networkBack)
            return shelltest::failure();
        return shelltest::reply("{}");
    };
    ShellHarness h(boot);
    h.driver().idle();
    // The attempts follow one another without the player's help, and the alert comes after the
    // sixth failure, not after each.
    EXPECT_EQ(h.requestsTo(BASE_URL), 6u);
    ASSERT_TRUE(h.driver().alert().has_value());
    EXPECT_EQ(h.driver().alert()->title, "Alert");
    EXPECT_EQ(h.driver().alert()->message, "A connection to the game server cannot be made.  Is your internet available?");
    EXPECT_EQ(h.driver().alert()->buttons, std::vector<std::string> { "OK" });
    EXPECT_EQ(h.runtime().alerts().all().size(), 1u);
    ASSERT_TRUE(h.driver().pressAlert("OK"));
    h.driver().idle();
    EXPECT_EQ(h.driver().scene(), "");
    EXPECT_EQ(h.requestsTo(BASE_URL), 12u) << "OK asks the server again, six attempts more";
    ASSERT_TRUE(h.driver().alert().has_value());
    // Pressing OK begins a new series. With the network back its first attempt is answered, so the
    // total grows by one, from 12 to 13, and login follows.
    networkBack = true;
    ASSERT_TRUE(h.driver().pressAlert("OK"));
    h.driver().idle();
    EXPECT_EQ(h.requestsTo(BASE_URL), 13u);
    EXPECT_FALSE(h.driver().alert().has_value());
    EXPECT_EQ(h.driver().scene(), "scripts.Login");
}

TEST(StartUp, WithNoNetworkAtAllTheStartAndThePushRegistrationShareOneAlert)
{
    Boot boot;
    boot.responder = [](const platform::HttpRequest&) -> std::optional<platform::HttpReply> { return shelltest::failure(); };
    ShellHarness h(boot);
    h.driver().idle();
    EXPECT_EQ(h.requestsTo(BASE_URL), 6u);
    ASSERT_EQ(h.requestsTo(std::string(BASE_URL) + "/registerDevice.php"), 6u) << "the registration is under way too";
    // Two series of six failures ran side by side, yet the player has one alert to close.
    EXPECT_EQ(h.runtime().alerts().all().size(), 1u);
    ASSERT_TRUE(h.driver().pressAlert("OK"));
    h.driver().idle();
    EXPECT_EQ(h.requestsTo(BASE_URL), 12u) << "start-up asks again";
    // OK repeats just the start-up post, 6 + 6 = 12; the registration stays at its six attempts.
    EXPECT_EQ(h.requestsTo(std::string(BASE_URL) + "/registerDevice.php"), 6u) << "the registration does not";
    EXPECT_EQ(h.runtime().alerts().all().size(), 1u);
}

TEST(StartUp, AnErrorPageStillEntersLogin)
{
    Boot boot;
    // Status 500 is still an answer from the server. Retries and the alert are for requests that
    // got no reply, so an error page lets the start continue.
    boot.responder = [](const platform::HttpRequest&) -> std::optional<platform::HttpReply> {
        return shelltest::reply("<html><body>500 Internal Server Error</body></html>", 500);
    };
    ShellHarness h(boot);
    h.driver().idle();
    EXPECT_EQ(h.driver().scene(), app::LOGIN_SCENE);
    EXPECT_FALSE(h.driver().alert().has_value());
}

TEST(StartUp, ChoosesTheManagerByProfile)
{
    // Phone and tablet share id 2, so the id cannot tell them apart; the casts after the loop
    // check the type of the tablet's and the Android manager.
    const std::pair<const char*, int> table[] = { { "phone", 2 }, { "tablet", 2 }, { "android", 1 } };
    for (auto [device, id] : table) {
        Boot boot;
        boot.device = device;
        ShellHarness h(boot);
        ASSERT_TRUE(h.state().m_manager) << device;
        EXPECT_EQ(h.state().m_manager->getPlatformID(), id) << device;
    }
    Boot tablet;
    tablet.device = "tablet";
    // The temporary harness lives until the end of the full expression, so the raw pointer is
    // still valid while it is cast.
    EXPECT_NE(dynamic_cast<app::iPadManager*>(ShellHarness(tablet).state().m_manager.get()), nullptr);
    Boot android;
    android.device = "android";
    EXPECT_NE(dynamic_cast<app::AndroidManager*>(ShellHarness(android).state().m_manager.get()), nullptr);
}

// One row per start: what the device settings file held, the answer to the alert if one shows, and after it.
TEST(StartUp, RatePromptTable)
{
    // A null before means that no file is written, as on a first start. The after value is the
    // whole expected file, not just the changed keys.
    struct Case {
        const char* what;
        json before;
        const char* answer; // nullptr: no alert expected
        json after;
        bool popup;
    };
    // The count rises at each start whether or not the alert shows, and Yes adds the mark, which
    // silences 40 and 70 later. Entries for another version and unrelated keys such as gameRefresh
    // survive the rewrite. The junk row stores valid JSON that is a string, and it is treated like
    // an empty file.
    const Case cases[] = {
        { "first start", nullptr, nullptr, { { "rate_217", 1 } }, false },
        { "15 shows, Yes marks", { { "rate_217", 15 } }, "Yes", { { "rate_217", 16 }, { "rate_217_clicked", 1 } }, true },
        { "text 15 shows, No marks nothing", { { "rate_217", "15" } }, "No", { { "rate_217", 16 } }, false },
        { "16 shows nothing", { { "rate_217", 16 } }, nullptr, { { "rate_217", 17 } }, false },
        { "40 after No shows again", { { "rate_217", 40 } }, "No", { { "rate_217", 41 } }, false },
        { "40 after Yes passes", { { "rate_217", 40 }, { "rate_217_clicked", 1 } }, nullptr,
            { { "rate_217", 41 }, { "rate_217_clicked", 1 } }, false },
        { "70 after Yes passes", { { "rate_217", 70 }, { "rate_217_clicked", 1 } }, nullptr,
            { { "rate_217", 71 }, { "rate_217_clicked", 1 } }, false },
        { "a new version counts from 1", { { "rate_216", 15 }, { "gameRefresh", true } }, nullptr,
            { { "rate_216", 15 }, { "gameRefresh", true }, { "rate_217", 1 } }, false },
        { "junk in the file", "not an object", nullptr, { { "rate_217", 1 } }, false },
    };
    for (const Case& c : cases) {
        Boot boot;
        boot.responder = answerAll;
        // Written before the app starts, because the count is read and raised during the start.
        boot.before = [&c](app::AppContext& context) {
            if (!c.before.is_null())
                context.runtime().documents().write(app::DEVICE_SETTINGS_FILE, c.before.dump());
        };
        ShellHarness h(boot);
        h.driver().idle();
        // Login is reached while the alert may still be open: the question does not hold up the
        // start.
        EXPECT_EQ(h.driver().scene(), app::LOGIN_SCENE) << c.what;
        if (c.answer) {
            ASSERT_TRUE(h.driver().alert().has_value()) << c.what;
            EXPECT_EQ(h.driver().alert()->title, "Rate");
            EXPECT_EQ(h.driver().alert()->message,
                "Do you like the new version of this app?  Would you like to rate it now?");
            EXPECT_EQ(h.driver().alert()->buttons, (std::vector<std::string> { "Yes", "No" }));
            ASSERT_TRUE(h.driver().pressAlert(c.answer));
            h.settle();
            // Both answers are tracked, with the platform name at the end.
            std::string answered = std::string(c.answer) == "Yes" ? "track Yes to rate iPhone OS" : "track No to rate iPhone OS";
            const auto& calls = h.analytics().calls();
            EXPECT_NE(std::find(calls.begin(), calls.end(), "track Show rate dialog"), calls.end()) << c.what;
            EXPECT_NE(std::find(calls.begin(), calls.end(), answered), calls.end()) << c.what;
        } else {
            EXPECT_FALSE(h.driver().alert().has_value()) << c.what;
        }
        // Read back from the documents through a new SaveToFile, so the check covers what was
        // stored and not a copy held in memory. Equality on the whole object also catches stray
        // keys.
        EXPECT_EQ(app::SaveToFile(h.runtime().documents(), app::DEVICE_SETTINGS_FILE).get(), c.after) << c.what;
        EXPECT_EQ(h.runtime().storeRate().shown().size(), c.popup ? 1u : 0u) << c.what;
        if (c.popup) {
            EXPECT_EQ(h.runtime().storeRate().shown()[0], app::defaultConfig().m_storeID);
        }
    }
}

TEST(StartUp, RateAlertClosedWithoutAButtonStoresNothing)
{
    Boot boot;
    boot.responder = answerAll;
    boot.before = [](app::AppContext& context) {
        context.runtime().documents().write(app::DEVICE_SETTINGS_FILE, json { { "rate_217", 15 } }.dump());
    };
    ShellHarness h(boot);
    h.driver().idle();
    ASSERT_TRUE(h.driver().alert().has_value());
    // Closes the alert without choosing a button. The count had already gone from 15 to 16, but no
    // mark is written, so the question can come back at 40.
    h.runtime().alerts().cancel(h.driver().alert()->handle);
    h.settle();
    EXPECT_EQ(app::SaveToFile(h.runtime().documents(), app::DEVICE_SETTINGS_FILE).get(), (json { { "rate_217", 16 } }));
    EXPECT_TRUE(h.runtime().storeRate().shown().empty());
}

// Counts how often it is entered, which shows a reload that leaves the scene name unchanged.
class CountingScene final : public platform::Scene {
public:
    void enter(platform::SceneEvent&) override { ++m_entries; }
    int m_entries { 0 };
};

TEST(StartUp, ResumeReloadsOnlyTheGamesList)
{
    // The test keeps its own pointers and the factories hand out these same objects, so the counts
    // survive a scene being created again.
    auto games = std::make_shared<CountingScene>();
    auto table = std::make_shared<CountingScene>();
    Boot boot;
    boot.responder = answerAll;
    boot.after = [&](app::AppContext& context) {
        context.runtime().scenes().registerScene(app::LIST_OF_GAMES_SCENE, [games] { return games; });
        context.runtime().scenes().registerScene("scripts.GameScreen1", [table] { return table; });
    };
    ShellHarness h(boot);
    h.driver().idle();
    h.runtime().gotoScene("scripts.GameScreen1");
    h.driver().idle();
    // Resume on a table must not enter the scene again, since that would disturb a turn in
    // progress; its count stays at 1.
    h.runtime().queueSystemEvent({ platform::SystemEventType::Resume, "" });
    h.driver().idle();
    EXPECT_EQ(table->m_entries, 1);
    EXPECT_EQ(h.driver().scene(), "scripts.GameScreen1");

    h.runtime().gotoScene(app::LIST_OF_GAMES_SCENE);
    h.driver().idle();
    EXPECT_EQ(games->m_entries, 1);
    // On the games list both Resume and Open enter the scene again: 1 from going there, 2 after
    // Resume, 3 after Open.
    h.runtime().queueSystemEvent({ platform::SystemEventType::Resume, "" });
    h.driver().idle();
    EXPECT_EQ(games->m_entries, 2);
    h.runtime().queueSystemEvent({ platform::SystemEventType::Open, "" });
    h.driver().idle();
    EXPECT_EQ(games->m_entries, 3);
}

TEST(StartUp, SuspendEndsTheVisitAndTheBackKeyForGood)
{
    Boot boot;
    boot.device = "android";
    boot.responder = answerAll;
    ShellHarness h(boot);
    h.driver().idle();
    // The four events are queued together and handled in order by the single idle below, so the
    // key arrives after both the suspend and the resume.
    h.runtime().queueSystemEvent({ platform::SystemEventType::Suspend, "" });
    h.runtime().queueSystemEvent({ platform::SystemEventType::Resume, "" });
    h.runtime().queueKey({ "back", platform::KeyPhase::Down });
    h.runtime().queueKey({ "back", platform::KeyPhase::Up });
    h.driver().idle();
    // Resume opens no new visit, so endVisit remains the last call. The back key stays dead,
    // although an Android manager without actions would otherwise ask for the exit.
    EXPECT_EQ(h.analytics().calls().back(), "endVisit");
    EXPECT_FALSE(h.runtime().appExit().isRequested());
    EXPECT_EQ(h.requestsTo(BASE_URL), 1u);
}

TEST(StartUp, NotificationsClearTheBadgeAndATokenlessDeviceSendsNil)
{
    Boot boot;
    boot.responder = answerAll;
    // The token is removed before the start, because the registration goes out during it.
    boot.before = [](app::AppContext& context) { context.runtime().push().setQueriedToken(std::nullopt); };
    ShellHarness h(boot);
    h.driver().idle();
    EXPECT_FALSE(h.state().m_deviceID.has_value());
    // Request 0 is the empty start-up post, so the registration is request 1.
    const auto& registration = h.driver().requests()[1];
    EXPECT_EQ(registration.url, BASE_URL + std::string("/registerDevice.php"));
    // find returning 0 means that the body begins with this text. A missing token is sent as the
    // word nil and not as an empty field.
    EXPECT_EQ(registration.body.find("playerID=&deviceID=nil&platform=2&"), 0u) << registration.body;

    h.runtime().push().setBadge(5);
    // An arriving notification resets the badge from 5 to 0 and clears the delivered ones. It
    // neither changes the scene nor sends a request: the total stays at 2.
    h.runtime().queueNotification({ platform::NotificationType::Remote, "", json { { "alert", "Your turn" } } });
    h.driver().idle();
    EXPECT_EQ(h.runtime().push().badge(), 0);
    EXPECT_EQ(h.runtime().push().deliveredNotifications(), 0);
    EXPECT_EQ(h.driver().scene(), app::LOGIN_SCENE);
    EXPECT_EQ(h.driver().requests().size(), 2u);
}

}
