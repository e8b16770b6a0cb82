// Every screen of the app with the data real players bring, on the phone, the tablet and android: the
// layout check holds each one (no text off the screen or its list, over another text or a button), and
// each is kept as a screenshot to look at.

#include "RealClient.h"
#include "Settle.h"
#include "RealData.h"

#include "app/scripts/lobby/CreateGame1.h"
#include "app/scripts/lobby/CreateGame2.h"
#include "app/scripts/lobby/CreateGame3.h"
#include "app/scripts/lobby/CreateGameSelectOpponent.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/ChangePassword.h"
#include "app/scripts/shell/ResetPassword.h"
#include "app/scripts/shell/StartUp.h"
#include "app/scripts/side/About.h"
#include "app/scripts/side/ChatList.h"
#include "app/scripts/side/ChatWindow.h"
#include "app/scripts/side/Help.h"
#include "app/scripts/side/LeaderBoardChoice.h"
#include "app/scripts/side/LeaderBoards.h"
#include "app/scripts/side/SettingsDisplay.h"
#include "app/scripts/table/GameScreen1.h"
#include "platform/Runtime.h"
#include "platform/TestDriver.h"
#include "platform/controls/ControlSteps.h"
#include "server/play/PlayScripts.h"
#include "tests/TestArtifacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using nlohmann::json;
using realdata::World;

// One app on a device profile, on the real HTTP client; logged in as `who` when given.
class DeviceApp {
public:
    // Signs in by writing the player's ID, email and session into the app's state after start-up,
    // without passing through the login screen. With a null `who` the state is left as start-up
    // made it, which the login tests need.
    DeviceApp(const servertest::TestServer& server, const std::string& device, const realdata::Person* who)
    {
        platform::DriverOptions options = e2e::realClientOptions(e2e::serverUrl(server.port()), m_startUp, [who](app::State& state) {
            if (who) {
                state.m_playerID = who->login.playerID;
                state.m_email = who->login.email;
                state.m_session = who->login.session;
            }
        });
        options.device = device;
        m_driver = std::make_unique<platform::TestDriver>(options);
        settle();
    }

    platform::TestDriver& driver() { return *m_driver; }

    // Drags every dealt card onto the free places, bottom row first, and presses Done.
    void playDealtCards()
    {
        // The assertions here leave only this method, as in the other helpers: after a failure the
        // calling test goes on with its next line.
        auto screen = std::dynamic_pointer_cast<app::GameScreen1>(m_driver->runtime().scenes().getScene(app::GAME_SCREEN_SCENE));
        ASSERT_TRUE(screen && screen->game() && screen->dealtCards());
        const app::TarrowindHand* hand = screen->game()->getPlayerHand(m_startUp->context().state().m_playerID.value_or(""));
        ASSERT_TRUE(hand);
        for (const std::string& code : hand->getPlayableCards()) {
            // The places are looked up again for each card, because the drop before it has taken
            // one. Searching from the back gives the last free place: with places 0 to 12 all
            // free, the first card goes to 12 and the next to 11.
            const auto& places = screen->dealtCards()->placement().rowPlaces();
            auto free = std::find_if(places.rbegin(), places.rend(), [](const app::TargetLocation& p) { return p.isFree(); });
            ASSERT_NE(free, places.rend());
            // The drop point is the middle of the place: one at x 100 with width 40 is hit at 120.
            ASSERT_TRUE(m_driver->drag(code, free->x + free->width / 2, free->y + free->height / 2)) << m_driver->lastError();
        }
        tap("Done");
    }

    // Goes straight to the scene with the parameters its caller would hand over, so a test need
    // not tap its way there, and returns once the screen has settled.
    void open(const std::string& scene, json params = json::object())
    {
        m_driver->runtime().gotoScene(scene, { .params = std::move(params) });
        settle();
    }
    void tap(const std::string& text)
    {
        ASSERT_TRUE(m_driver->tap(text)) << m_driver->lastError();
        settle();
    }
    // Does not settle, unlike tap() and open(); the tap that submits a form does the waiting.
    void type(const std::string& label, const std::string& text)
    {
        ASSERT_TRUE(m_driver->type(label, text)) << label << ": " << m_driver->lastError();
    }

    // Until no request is under way and nothing moves.
    void settle() { e2etest::settle(*m_driver); }

private:
    // Declared before the driver and so destroyed after it, since the driver's start-up callback
    // holds a reference to this pointer.
    std::unique_ptr<app::StartUp> m_startUp;
    std::unique_ptr<platform::TestDriver> m_driver;
};

// Server and world are built once and shared by the tests on all the devices. Games, accounts and
// clock steps that one test adds are therefore still there for the next, and whatever must be
// unique has to be made so by the test itself.
class RealDataLayout : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite()
    {
        // One deck for every round, with the joker early, so that a completed board can hold it.
        s_seed = servertest::seedDealingJokerWithin(26);
        // The callback loads the seed whenever it is asked for one, so storing another value in
        // `s_seed` changes later deals without a new server. The seed is set before this point
        // because World plays whole rounds while it is being built.
        s_server = std::make_unique<servertest::TestServer>([](http::ServerSetup& setup) {
            play::addPlayScripts(setup.scripts, [] { return s_seed.load(); });
        });
        s_world = std::make_unique<World>(*s_server);
    }
    static void TearDownTestSuite()
    {
        // World keeps a reference to the server, so it goes first.
        s_world.reset();
        s_server.reset();
    }

    // The layout check on what shows, and a screenshot of it.
    void check(DeviceApp& app, const std::string& name)
    {
        // All problems are gathered into one failure that names the device and the scene. It does
        // not end the test, so the screenshot is still written, for example
        // realdata-phone-login.png, and the remaining screens are still checked.
        std::string problems;
        for (const auto& problem : app.driver().layoutProblems())
            problems += "\n  " + problem;
        if (!problems.empty())
            ADD_FAILURE() << "LAYOUT " << GetParam() << " " << name << " (" << app.driver().scene() << "):" << problems;
        EXPECT_TRUE(app.driver().screenshot(testsupport::artifactPath("realdata-" + GetParam() + "-" + name + ".png")));
    }

    // The check on what shows, then on each page further down the screen's list.
    void checkPages(DeviceApp& app, const std::string& name, int pages)
    {
        check(app, name);
        // Each step is 0.6 of the content height, so neighbouring pages overlap: at a height of
        // 1000 the list moves by 600 and 400 of the former page can stay in view. With `pages` at
        // 2 there are three checks, named "games-all", "games-all-1" and "games-all-2".
        double height = app.driver().runtime().contentSize().height;
        for (int page = 1; page <= pages; ++page) {
            ASSERT_TRUE(platform::scrollBy(app.driver(), 0.6 * height)) << name;
            app.settle();
            check(app, name + "-" + std::to_string(page));
        }
    }

    // The scenes take the opponent as JSON text, so callers dump this record before passing it on.
    static json opponentRecord(const realdata::Person& who)
    {
        return { { "player_id", who.login.playerID }, { "alias", who.alias }, { "avatar_id", "7" } };
    }

    static inline std::unique_ptr<servertest::TestServer> s_server;
    static inline std::unique_ptr<World> s_world;
    // Atomic because the server's deal callback reads it while a test may store a new value.
    static inline std::atomic<std::uint64_t> s_seed { 0 }; // what every deck is shuffled by
};

TEST_P(RealDataLayout, TheLobbyAndTheSideScreens)
{
    World& world = *s_world;
    DeviceApp app(*s_server, GetParam(), &world.me);
    // The indexes follow the order in which World adds its aliases: 0 is the Chinese one, who sent
    // the 120 messages, and 6 the Hebrew one, who sent the single long message.
    const realdata::Person& zh = world.others[0];
    const realdata::Person& he = world.others[6];

    app.open(app::LIST_OF_GAMES_SCENE);
    check(app, "games-your-turn");
    app.open(app::LIST_OF_GAMES_SCENE, { { "mode", 2 } });
    checkPages(app, "games-all", 2);
    app.open(app::CREATE_GAME_SELECT_OPPONENT_SCENE);
    checkPages(app, "opponent-choice", 2);
    app.open(app::CREATE_GAME1_SCENE, { { "opponent", opponentRecord(zh).dump() } });
    check(app, "rules-choice");
    // Here "scoring" is the rules text itself, with its name and editable flag beside it. The
    // confirmation scene below takes one record instead, with the rules under "data".
    app.open(app::CREATE_GAME2_SCENE, { { "scoring", servertest::rulesWith(true, true, 10) },
                                          { "name", app::CUSTOM_SET_NAME }, { "editable", true },
                                          { "opponent", opponentRecord(zh).dump() } });
    checkPages(app, "rules-editor", 3);
    json scoring { { "name", "Default" }, { "data", servertest::rulesWith(false, false, 10) }, { "editable", false } };
    app.open(app::CREATE_GAME3_SCENE, { { "scoring", scoring.dump() }, { "opponent", opponentRecord(zh).dump() } });
    check(app, "game-confirm");

    app.open(app::CHAT_LIST_SCENE, { { "back", app::LIST_OF_GAMES_SCENE } });
    check(app, "chat-list");
    app.open(app::CHAT_WINDOW_SCENE, { { "chatPlayerID", zh.login.playerID }, { "alias", zh.alias }, { "back", app::LIST_OF_GAMES_SCENE } });
    checkPages(app, "chat-120", 2);
    app.open(app::CHAT_WINDOW_SCENE, { { "chatPlayerID", he.login.playerID }, { "alias", he.alias }, { "back", app::LIST_OF_GAMES_SCENE } });
    check(app, "chat-long");

    app.open(app::LEADERBOARD_CHOICE_SCENE);
    checkPages(app, "leaderboard-options", 1);
    // Pineapple and jokers are both on because World fills the boards with games under those
    // rules.
    for (const char* board : { app::OPPONENT_BOARD, app::LIFETIME_BOARD, app::THIS_WEEK_WIN_BOARD, app::LAST_WEEK_ROUND_BOARD }) {
        app.open(app::LEADERBOARDS_SCENE, { { "leaderBoardType", board }, { "pineapple", true }, { "jokers", true } });
        checkPages(app, std::string("leaderboard-") + board, 1);
    }

    app.open(app::SETTINGS_DISPLAY_SCENE);
    check(app, "settings");
    app.open(app::ABOUT_SCENE);
    check(app, "about");
    int page = 1;
    for (const char* help : { app::HELP_SCENE, app::HELP2_SCENE, app::HELP3_SCENE, app::HELP4_SCENE, app::HELP5_SCENE }) {
        app.open(help);
        check(app, "help" + std::to_string(page++));
    }
    // The old password is wrong while the two new ones agree, so the refusal can only concern the
    // old one and the account keeps its password.
    app.open(app::CHANGE_PASSWORD_SCENE);
    app.type("Enter Old Password", "wrong");
    app.type("Enter New Password", "second");
    app.type("Repeat Password", "second");
    app.tap("Submit");
    check(app, "change-password-refused");
}

TEST_P(RealDataLayout, TheTableInEachState)
{
    World& world = *s_world;
    DeviceApp app(*s_server, GetParam(), &world.me);
    // Walks the whole map, so a state added to World::games is checked here as well. The key
    // becomes part of the file name: "quit mid-round" gives "table-quit-mid-round". The two games
    // that are only proposed are not in the map.
    for (const auto& [state, gameID] : world.games) {
        app.open(app::GAME_SCREEN_SCENE, { { "gameID", gameID }, { "roundID", 1 } });
        std::string name = "table-" + state;
        std::replace(name.begin(), name.end(), ' ', '-');
        check(app, name);
    }
}

TEST_P(RealDataLayout, TheTableInFantasyLand)
{
    // FantasyGames stores seeds of its own in `s_seed` while it plays, so the suite's value is
    // kept here and put back once the games are made.
    const std::uint64_t everyDeck = s_seed;
    realdata::FantasyGames games(*s_world, s_seed);
    s_seed = everyDeck; // the other tests deal from the suite's one deck
    auto table = [](DeviceApp& app, const std::string& gameID, int round) {
        app.open(app::GAME_SCREEN_SCENE, { { "gameID", gameID }, { "roundID", round } });
    };
    DeviceApp mine(*s_server, GetParam(), &s_world->me);
    // Both rounds of this game are shown: round 1 is where fantasy land was earned, round 2 where
    // it was lost and punished.
    table(mine, games.scored, 1);
    check(mine, "table-fantasy-earned");
    table(mine, games.scored, 2);
    check(mine, "table-fantasy-punished");
    table(mine, games.dealt, 2);
    check(mine, "table-fantasy-dealt");
    table(mine, games.pineappleDealt, 2);
    check(mine, "table-fantasy-pineapple-dealt");

    // The same games from the other seat, in a second app signed in as the opponent.
    DeviceApp theirs(*s_server, GetParam(), games.opponent);
    table(theirs, games.dealt, 2);
    check(theirs, "table-fantasy-opponent");
    table(theirs, games.scored, 2);
    check(theirs, "table-fantasy-punished-opponent");
}

TEST_P(RealDataLayout, TheWayIn)
{
    DeviceApp app(*s_server, GetParam(), nullptr);
    app.open(app::LOGIN_SCENE);
    check(app, "login");

    // An account whose link was never followed is refused at login with a long message.
    std::string email = "unfinished." + GetParam() + "@example.com";
    // Unlike World's own players, this account's link is not followed. The device name in the
    // email keeps the accounts apart, as every device runs this test on the one server.
    s_server->requestAccount(servertest::newPlayerID(), email, "secret", realdata::ALIAS_LATIN, realdata::LOCATION_60);
    app.type("Email", email);
    app.type("Password", "secret");
    app.tap("Submit");
    check(app, "login-refused");

    // Goes on from the refused login and fills the form with the long values, so the layout is
    // checked at its fullest. The three screens follow one another, so the order of the taps
    // matters.
    app.tap("Create Account");
    app.type("Email", realdata::EMAIL_30);
    app.type("Alias", realdata::ALIAS_CHINESE);
    app.type("Location", realdata::LOCATION_60);
    app.type("Password", "secret");
    app.type("Repeat Password", "secret");
    check(app, "create-account");
    app.tap("Next");
    check(app, "choose-avatar");
    app.tap("avatar 1");
    check(app, "account-confirmation");

    // Asked again and again, the server refuses with its longest answer.
    for (int ask = 0; ask < 4; ++ask) {
        // The scene is reopened for each ask, so every request starts from the form. The empty
        // form is checked once, the answers four times, as "reset-answer-0" to "reset-answer-3".
        app.open(app::RESET_PASSWORD_SCENE);
        if (ask == 0)
            check(app, "reset-password");
        app.type(app::RESET_PROMPT_TEXT, realdata::EMAIL_30);
        app.tap("Submit");
        check(app, "reset-answer-" + std::to_string(ask));
    }
}

TEST_P(RealDataLayout, TheJokerPicker)
{
    World& world = *s_world;
    const realdata::Person& he = world.others[6];
    DeviceApp app(*s_server, GetParam(), &world.me);
    servertest::PlayTable play(*s_server);
    std::string rules = servertest::builtInRules("Wild Joker ", 1, false);
    // Whoever starts, one of the two completes a board holding the joker; play until it is this app's.
    for (bool meFirst : { true, false }) {
        // Game IDs come from the server's clock, so it moves on a minute before each game.
        s_server->clock().advance(60);
        std::string gameID = meFirst ? play.startGame(world.me.login, he.login, rules) : play.startGame(he.login, world.me.login, rules);
        // The limit ends the loop should a turn fail to go through and the game stop advancing.
        for (int turn = 0; turn < 30; ++turn) {
            json seen = play.state(world.me.login, gameID, 1000);
            // A state that is no longer empty ends this game without the picker having shown; the
            // next pass swaps who starts.
            if (!servertest::gameState(seen).empty())
                break;
            // The opponent's turns go through the protocol. Only this player's are played on
            // screen, since the picker has to appear in the app.
            if (servertest::whoseTurn(seen) == he.login.playerID) {
                play.playTurn(he.login, gameID, false);
                continue;
            }
            // Opened afresh for each turn, because the opponent has moved in the meantime without
            // this app taking part.
            app.open(app::GAME_SCREEN_SCENE, { { "gameID", gameID }, { "roundID", 1 } });
            app.playDealtCards();
            // A visible "Confirm" after Done is taken as the sign of the picker. One sighting is
            // enough, so the test returns there and reaches the failure below only when neither
            // game brought it up.
            if (auto confirm = app.driver().find("Confirm"); confirm && confirm->isVisible) {
                check(app, "table-joker-picker");
                return;
            }
        }
    }
    ADD_FAILURE() << "no board of this player completed with the joker";
}

// Each name is used both as the driver's device profile and in the screenshot names. Five tests on
// three devices make fifteen runs.
INSTANTIATE_TEST_SUITE_P(Devices, RealDataLayout, ::testing::Values("phone", "tablet", "android"));

}
