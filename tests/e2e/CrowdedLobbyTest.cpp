// A player with a crowded lobby on the real server, on the phone, the tablet and android: more than a
// hundred invitations each way, a high-stakes game whose totals run to three digits, more than a hundred
// saved rules sets, and the server's refusals of invitations that changed meanwhile. The layout check holds
// each screen at its top and at its end, and each is kept as a screenshot to look at.

#include "RealClient.h"
#include "RealData.h"
#include "ShownWhole.h"
#include "Settle.h"

#include "app/scripts/lobby/CreateGame1.h"
#include "app/scripts/lobby/CreateGame2.h"
#include "app/scripts/lobby/CreateGame3.h"
#include "app/scripts/lobby/CreateGameSelectOpponent.h"
#include "app/scripts/lobby/ListOfGames.h"
#include "app/scripts/lobby/SaveScoringRules.h"
#include "app/scripts/shell/SaveToFile.h"
#include "app/scripts/shell/StartUp.h"
#include "platform/Group.h"
#include "platform/Runtime.h"
#include "platform/TestDriver.h"
#include "platform/Text.h"
#include "platform/controls/ControlSteps.h"
#include "platform/controls/Scroller.h"
#include "server/play/PlayScripts.h"
#include "tests/TestArtifacts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <regex>

namespace {

using Json = nlohmann::json;
using realdata::Person;

constexpr int CROWD = 110; // invitations each way
constexpr int SAVED_SETS = 120;
constexpr int UNREAD = 150; // messages from the inviter, unread

// Rules under which one round is worth hundreds of points.
std::string highStakes()
{
    Json rules = Json::parse(servertest::rulesWith(false, false, 3));
    rules["m_win"] = 100;
    rules["m_scoop"] = 100;
    for (const char* key : { "m_LongTrips", "m_LongStraight", "m_LongFlush", "m_LongFullHouse", "m_MiddleTrips",
             "m_MiddleStraight", "m_MiddleFlush", "m_MiddleFullHouse" })
        rules[key] = 100;
    return rules.dump();
}

class CrowdedLobby : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite()
    {
        // The deck of every round is the one under which the creator's plain turns win on points.
        const std::uint64_t seed = servertest::seedDealingJokerWithin(26);
        s_server = std::make_unique<servertest::TestServer>([seed](http::ServerSetup& setup) {
            play::addPlayScripts(setup.scripts, [seed] { return seed; });
        });
        servertest::TestServer& server = *s_server;
        servertest::SocialTable table(server);
        auto& play = table.play();
        s_me = person("me", realdata::ALIAS_LATIN);
        s_invitee = person("invitee", realdata::ALIAS_GREEK);
        s_inviter = person("inviter", realdata::ALIAS_CHINESE);
        const std::string plain = servertest::rulesWith(false, false, 3);
        for (int i = 0; i < CROWD; ++i) {
            server.clock().advance(60);
            EXPECT_EQ(play.createGame(s_me.login, s_invitee.login.playerID, plain, play.newGameID(s_me.login))["result"], true);
            EXPECT_EQ(play.createGame(s_inviter.login, s_me.login.playerID, plain, play.newGameID(s_inviter.login))["result"], true);
        }
        for (int i = 0; i < UNREAD; ++i)
            table.send(s_inviter.login, s_me.login.playerID, servertest::newPlayerID(), "Message " + std::to_string(i));
        server.clock().advance(60);
        std::string stakes = play.startGame(s_me.login, s_invitee.login, highStakes());
        play.playRound(s_me.login, s_invitee.login, stakes, false);
    }
    static void TearDownTestSuite() { s_server.reset(); }

    static Person person(const std::string& name, const std::string& alias)
    {
        std::string email = name + "@example.com";
        std::string playerID = servertest::newPlayerID();
        EXPECT_EQ(s_server->requestAccount(playerID, email, "secret", alias, realdata::LOCATION_60, "7")["result"], true);
        EXPECT_EQ(s_server->followLink(email), 200);
        Json login = s_server->logIn(email, "secret");
        return { { playerID, login.value("session", ""), email, s_server->digest("secret") }, alias };
    }

    void SetUp() override { signIn(s_me); }

    // This device's app, started anew and logged in as `who`.
    void signIn(const Person& who)
    {
        m_driver.reset();
        platform::DriverOptions options = e2e::realClientOptions(e2e::serverUrl(s_server->port()), m_startUp, [who](app::State& state) {
            state.m_playerID = who.login.playerID;
            state.m_email = who.login.email;
            state.m_session = who.login.session;
        });
        options.device = GetParam();
        m_driver = std::make_unique<platform::TestDriver>(options);
        // The games made above took ids from the server's clock, which ran ahead: this app's clock starts
        // past them, a minute past the last app's, so that a game it makes has an id of its own.
        s_server->clock().advance(60);
        m_driver->clock().setNow(s_server->clock().now() * 1000);
        settle();
        app::State& state = m_startUp->context().state();
        state.m_settings = app::SaveToFile::forPlayer(m_driver->runtime().documents(), who.login.playerID);
    }

    platform::TestDriver& driver() { return *m_driver; }
    void settle() { e2etest::settle(*m_driver); }
    void open(const std::string& scene, Json params = Json::object())
    {
        m_driver->runtime().gotoScene(scene, { .params = std::move(params) });
        settle();
    }
    void tap(const std::string& text)
    {
        ASSERT_TRUE(m_driver->tap(text)) << text << ": " << m_driver->lastError();
        settle();
    }

    // The one of the visible objects showing `text` that stands highest on the screen.
    void tapHighest(const std::string& text)
    {
        std::optional<platform::FoundObject> highest;
        for (const platform::FoundObject& found : m_driver->findAll(text))
            if (found.isVisible && found.kind != "text" && (!highest || found.bounds.top < highest->bounds.top))
                highest = found;
        ASSERT_TRUE(highest) << text;
        ASSERT_TRUE(m_driver->tapAt(highest->bounds.centerX(), highest->bounds.centerY())) << text;
        settle();
    }

    // The layout check on what shows, and a screenshot of it. With `without`, the check leaves out the
    // list, which lies under what is checked (a menu opened over it hides what it covers).
    void check(const std::string& name, const std::string& without = "")
    {
        std::string problems;
        std::shared_ptr<platform::Scroller> list = without.empty() ? nullptr : lastScroller(m_driver->runtime().stage());
        if (list)
            list->setVisible(false);
        for (const auto& problem : m_driver->layoutProblems())
            problems += "\n  " + problem;
        if (list)
            list->setVisible(true);
        if (!problems.empty())
            ADD_FAILURE() << "LAYOUT " << GetParam() << " " << name << " (" << m_driver->scene() << "):" << problems;
        EXPECT_TRUE(m_driver->screenshot(testsupport::artifactPath("crowded-" + GetParam() + "-" + name + ".png")));
    }
    // The same at the end of the screen's list.
    void checkEnd(const std::string& name)
    {
        std::shared_ptr<platform::Scroller> list = lastScroller(m_driver->runtime().stage());
        ASSERT_TRUE(list) << name;
        list->scrollTo(list->maxScrollY());
        settle();
        check(name + "-end");
    }
    static std::shared_ptr<platform::Scroller> lastScroller(const std::shared_ptr<platform::Group>& group)
    {
        std::shared_ptr<platform::Scroller> found;
        for (const auto& child : group->children()) {
            if (!child->isVisible())
                continue;
            if (auto scroller = std::dynamic_pointer_cast<platform::Scroller>(child))
                found = scroller;
            else if (auto inner = std::dynamic_pointer_cast<platform::Group>(child); inner && lastScroller(inner))
                found = lastScroller(inner);
        }
        return found;
    }

    void expectWhole(const std::string& shown, const std::string& where) { e2e::expectShownWhole(*m_driver, shown, where); }

    // Every shown text that is a number (a count, a total) is shown whole.
    void expectNumbersWhole(const std::string& where)
    {
        size_t numbers = 0;
        expectNumbersWhole(m_driver->runtime().stage(), where, numbers);
        EXPECT_GT(numbers, 0u) << where;
    }
    static void expectNumbersWhole(const std::shared_ptr<platform::Group>& group, const std::string& where, size_t& numbers)
    {
        static const std::regex number("-?[0-9]+");
        for (const auto& child : group->children()) {
            if (!child->isVisible())
                continue;
            if (auto inner = std::dynamic_pointer_cast<platform::Group>(child))
                expectNumbersWhole(inner, where, numbers);
            auto text = std::dynamic_pointer_cast<platform::Text>(child);
            if (!text || !std::regex_match(text->text(), number))
                continue;
            ++numbers;
            EXPECT_FALSE(text->isCut()) << where << ": \"" << text->text() << "\" is cut to \"" << text->lines().front() << "\"";
        }
    }

    std::unique_ptr<app::StartUp> m_startUp;
    std::unique_ptr<platform::TestDriver> m_driver;

    static inline std::unique_ptr<servertest::TestServer> s_server;
    static inline Person s_me;
    static inline Person s_invitee;
    static inline Person s_inviter;
};

TEST_P(CrowdedLobby, EveryGameIsListedAndTheTotalsShowWhole)
{
    open(app::LIST_OF_GAMES_SCENE, { { "mode", 2 } });
    check("games-all");
    // Whom an invitation is from, or to, is read whole.
    expectWhole("vs " + realdata::ALIAS_CHINESE, "an invitation");
    expectNumbersWhole("the unread counts");
    // The title bar's badge, the highest of the counts, keeps most of the menu button in sight.
    std::optional<platform::FoundObject> badge;
    for (const platform::FoundObject& found : driver().findAll(std::to_string(UNREAD)))
        if (!badge || found.bounds.top < badge->bounds.top)
            badge = found;
    std::optional<platform::FoundObject> more = driver().find("More");
    ASSERT_TRUE(badge && more);
    EXPECT_LE(badge->bounds.width(), more->bounds.width());
    tap("More");
    check("games-menu", "the list");
    tap("More");
    checkEnd("games-all");
    EXPECT_TRUE(driver().isShowing("Waiting for\n" + realdata::ALIAS_GREEK + "\nto accept."));
    expectWhole("vs " + realdata::ALIAS_GREEK, "an invitation of mine");

    open(app::LIST_OF_GAMES_SCENE);
    check("games-your-turn");
    checkEnd("games-your-turn");
    EXPECT_TRUE(driver().isShowing("400"));
    expectNumbersWhole("my total");
    tap("See all of your games");
    EXPECT_EQ(driver().runtime().scenes().currentSceneName(), app::LIST_OF_GAMES_SCENE);
    EXPECT_EQ(lastScroller(driver().runtime().stage())->scrollY(), 0); // all games, from their top

    signIn(s_invitee);
    open(app::LIST_OF_GAMES_SCENE);
    check("games-opponent");
    EXPECT_TRUE(driver().isShowing("-400"));
    expectNumbersWhole("the opponent's total");
}

// The your-turn list, polled every 30 s, stays where the player scrolled it through each poll's rebuild.
TEST_P(CrowdedLobby, APollKeepsTheListWhereThePlayerScrolledIt)
{
    open(app::LIST_OF_GAMES_SCENE);
    std::shared_ptr<platform::Scroller> list = lastScroller(driver().runtime().stage());
    ASSERT_TRUE(list);
    ASSERT_TRUE(platform::scrollBy(driver(), 0.5 * list->maxScrollY()));
    settle();
    double scrolled = list->scrollY();
    ASSERT_GT(scrolled, 0);
    auto polls = [&] {
        size_t sent = 0;
        for (const platform::HttpRequest& request : driver().requests())
            sent += request.url.ends_with("/getYourTurnGames.php") ? 1 : 0;
        return sent;
    };
    size_t before = polls();
    driver().advance(30000);
    settle();
    ASSERT_EQ(polls(), before + 1);
    EXPECT_EQ(lastScroller(driver().runtime().stage()), list);
    EXPECT_NEAR(list->scrollY(), scrolled, 0.5);
    check("games-polled");
}

// An invitation withdrawn, or accepted on another device, after the list showed it: its button is refused
// with the server's words in an alert, and the list then shows the game as it is.
TEST_P(CrowdedLobby, AnInvitationThatChangedMeanwhileIsRefusedInTheServersWords)
{
    // Korean sorts above every other alias here, so its invitation heads the list.
    servertest::PlayTable play(*s_server);
    const Person asker = person("asker-" + GetParam(), realdata::ALIAS_KOREAN);
    const std::string rules = servertest::rulesWith(false, false, 3);
    auto invite = [&] {
        s_server->clock().advance(60);
        std::string gameID = play.newGameID(asker.login);
        EXPECT_EQ(play.createGame(asker.login, s_me.login.playerID, rules, gameID)["result"], true);
        open(app::LIST_OF_GAMES_SCENE, { { "mode", 2 } });
        return gameID;
    };
    auto answer = [&](const std::string& button, const std::string& refusal, const std::string& shot) {
        tapHighest(button);
        check(shot);
        std::optional<platform::AlertInfo> alert = driver().alert();
        ASSERT_TRUE(alert) << button;
        EXPECT_EQ(alert->message, refusal);
        ASSERT_TRUE(driver().pressAlert("OK"));
        settle();
    };

    // Its rules first, read-only, and back to the list; meanwhile the asker withdraws it.
    std::string withdrawn = invite();
    tapHighest("Scoring");
    ASSERT_EQ(driver().scene(), app::CREATE_GAME2_SCENE);
    EXPECT_TRUE(driver().isShowing("Scoring"));
    EXPECT_FALSE(driver().find("check").has_value());
    check("invitation-rules");
    tap("Back");
    EXPECT_EQ(driver().scene(), app::LIST_OF_GAMES_SCENE);
    EXPECT_EQ(s_server->postAs(asker.login, "declineGame.php", { { "gameID", withdrawn } })["result"], true);
    answer("Accept", "This invitation was withdrawn or declined.", "accept-refused");

    std::string started = invite();
    EXPECT_EQ(s_server->postAs(s_me.login, "confirmPlayer.php", { { "playerID", s_me.login.playerID }, { "gameID", started } })["result"], true);
    answer("Decline", "This game has already started.  Give it up from the table instead.", "decline-refused");
    // The list shows the game as it now is: no longer an invitation heading the list.
    EXPECT_FALSE(driver().isShowing("vs " + realdata::ALIAS_KOREAN));
}

// The opponent choice's three lists and the search field, each under its own title.
TEST_P(CrowdedLobby, TheOpponentListsShowUnderTheirTitles)
{
    open(app::CREATE_GAME_SELECT_OPPONENT_SCENE);
    EXPECT_TRUE(driver().isShowing("Past Opponents"));
    expectWhole(realdata::ALIAS_GREEK, "the past opponents");
    check("opponents-past");
    tap("Browse");
    EXPECT_TRUE(driver().isShowing("Browse Opponents"));
    check("opponents-browse");
    e2e::searchOpponents(driver(), "Wolfe");
    settle();
    EXPECT_TRUE(driver().isShowing("Search"));
    EXPECT_TRUE(driver().isShowing("Random Opponent"));
    check("opponents-search");
}

// More than a hundred saved sets, with names as long as players type them: the list reaches the last,
// and the last one chosen creates the game with its rules.
TEST_P(CrowdedLobby, TheLastOfManySavedRulesSetsCreatesTheGame)
{
    app::SaveToFile& settings = *m_startUp->context().state().m_settings;
    Json stored = settings.get();
    const std::string names[] = { realdata::ALIAS_LATIN, realdata::ALIAS_CHINESE, realdata::ALIAS_ARABIC, realdata::ALIAS_THAI };
    // Rules of this device's own, so that the game it creates is told apart from the other devices' ones.
    std::string rules = servertest::rulesWith(true, true, GetParam() == "phone" ? 5 : GetParam() == "tablet" ? 6 : 7);
    for (int i = 0; i < SAVED_SETS; ++i)
        stored["scoring_" + names[i % 4] + " " + std::to_string(i)] = rules;
    settings.save(stored);
    const Json opponent { { "player_id", s_invitee.login.playerID }, { "alias", s_invitee.alias }, { "avatar_id", "7" } };

    open(app::CREATE_GAME1_SCENE, { { "opponent", opponent.dump() } });
    check("rules-list");
    checkEnd("rules-list");
    // The settings object yields its keys in order, and so does the list.
    std::string lastName = std::prev(stored.end()).key().substr(std::string("scoring_").size());
    // Sets whose names begin alike are told apart: each name is shown whole.
    expectWhole(lastName, "the rules list");
    // Its rules, to their last row, and in the editor.
    tap("eye " + lastName);
    ASSERT_EQ(driver().scene(), app::CREATE_GAME2_SCENE);
    check("rules-viewer");
    checkEnd("rules-viewer");
    expectWhole("5 of a Kind (joker)", "the rules viewer");
    // Edited and saved again under its own name, which the Save screen offers.
    tap("check");
    tap("check");
    ASSERT_EQ(driver().scene(), app::SAVE_SCORING_RULES_SCENE);
    check("save");
    tap("OK");
    ASSERT_EQ(driver().scene(), app::CREATE_GAME1_SCENE);
    EXPECT_EQ(settings.get().size(), stored.size());
    rules = settings.get().value("scoring_" + lastName, ""); // as the editor wrote it
    checkEnd("rules-list-again");
    ASSERT_TRUE(driver().tap(lastName)) << lastName << ": " << driver().lastError();
    settle();
    ASSERT_EQ(driver().scene(), app::CREATE_GAME3_SCENE);
    check("game-confirm");
    expectWhole(lastName, "the game confirmation");
    expectWhole(s_invitee.alias, "the game confirmation");
    tap("Create Game");
    EXPECT_EQ(driver().scene(), app::LIST_OF_GAMES_SCENE) << (driver().alert() ? driver().alert()->message : "no alert");
    Json games = Json::parse(s_server->postAs(s_me.login, "getGames.php", { { "playerID", s_me.login.playerID } }).value("games", "[]"));
    size_t withTheseRules = 0;
    for (const Json& game : games)
        withTheseRules += game.value("scoring_data", "") == rules ? 1 : 0;
    EXPECT_EQ(withTheseRules, 1u);
}

}

INSTANTIATE_TEST_SUITE_P(Devices, CrowdedLobby, ::testing::Values("phone", "tablet", "android"));
