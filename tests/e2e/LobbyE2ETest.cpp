// Two players' apps offscreen against the real game server on loopback: invitations through the
// opponent choice and the game creation, accepting and declining them in the games list, a random
// opponent, and the list's polling and pull.
#include "RealClient.h"
#include "tests/server/ServerFixture.h"

#include "app/scripts/lobby/CreateGame3.h"
#include "app/scripts/lobby/CreateGameSelectOpponent.h"
#include "app/scripts/lobby/ListOfGames.h"
#include "app/scripts/shell/SaveToFile.h"
#include "app/scripts/shell/StartUp.h"
#include "platform/Digest.h"
#include "platform/Runtime.h"
#include "platform/TestDriver.h"
#include "platform/TextEntry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

namespace {

using Json = nlohmann::json;

// A guest with its alias, made as the app makes one.
servertest::Login createGuest(const servertest::TestServer& server, const std::string& alias)
{
    // The digest is random, not derived from a password, and the account is registered with the
    // player ID in place of an email. The session stays empty until the reply brings it.
    servertest::Login guest { servertest::newPlayerID(), "", "", platform::secureRandomHex(16) };
    Json reply = server.post("createLogin.php",
        { { "playerID", guest.playerID }, { "password", guest.digest }, { "location", "" }, { "avatarID", "-1" },
            { "alias", alias }, { "email", guest.playerID }, { "guest", "1" } });
    // A missing "result" counts as a refusal. It throws because the ASSERT macros cannot be used
    // in a function that returns a value.
    if (reply.value("result", false) != true)
        throw std::runtime_error("guest creation refused: " + reply.dump());
    guest.session = reply.at("session").get<std::string>();
    return guest;
}

// One player's app on the real HTTP client, logged in as a new guest and showing the games list.
class PlayerApp {
public:
    // The account must exist before the app shows the games list, since the list is requested with
    // this player's ID and session.
    PlayerApp(const servertest::TestServer& server, const std::string& alias)
    {
        servertest::Login guest = createGuest(server, alias);
        const std::string id = guest.playerID;
        const std::string session = guest.session;
        m_playerID = id;
        // m_startUp is still empty here. It is handed over to be filled while the driver is made,
        // so the state below can be reached only afterwards.
        m_driver = std::make_unique<platform::TestDriver>(e2e::realClientOptions(e2e::serverUrl(server.port()), m_startUp));
        m_driver->idle();
        app::State& state = m_startUp->context().state();
        state.m_playerID = id;
        state.m_session = session;
        state.m_settings = app::SaveToFile::forPlayer(m_driver->runtime().documents(), id);
        go(app::LIST_OF_GAMES_SCENE);
    }

    platform::TestDriver& driver() { return *m_driver; }
    const std::string& id() const { return m_playerID; }

    // Idling after the scene change lets the app come to rest, so the caller's next check sees the
    // finished screen.
    void go(const std::string& scene, Json params = nullptr)
    {
        m_driver->runtime().gotoScene(scene, { .params = std::move(params) });
        m_driver->idle();
    }
    // The result is taken before idling and tells only whether something was tapped, not what the
    // tap led to.
    bool tap(const std::string& text)
    {
        bool tapped = m_driver->tap(text);
        m_driver->idle();
        return tapped;
    }
    bool shows(const std::string& text) const { return m_driver->isShowing(text); }
    // The slash makes the whole script name match: a URL ending in "/getYourTurnGames.php" is not
    // counted for "Games.php". The count covers all recorded requests, so the tests compare it
    // before and after a step.
    size_t sentTo(const std::string& script) const
    {
        size_t count = 0;
        for (const auto& request : m_driver->requests())
            count += request.url.size() >= script.size() && request.url.ends_with("/" + script) ? 1 : 0;
        return count;
    }
    // The cast to a reference throws if the scene is of another type, so no null check is needed.
    app::ListOfGames& lobby()
    {
        return dynamic_cast<app::ListOfGames&>(*m_driver->runtime().scenes().getScene(app::LIST_OF_GAMES_SCENE));
    }

private:
    std::string m_playerID;
    std::unique_ptr<app::StartUp> m_startUp;
    // Declared after m_startUp and therefore destroyed before it, so the driver never outlives the
    // start-up object it was made with.
    std::unique_ptr<platform::TestDriver> m_driver;
};

// Each test gets its own server and two new guests, so no game or request count carries over from
// one test to the next.
class LobbyE2ETest : public ::testing::Test {
protected:
    // Ann picks Bob from a search and the "Default" rules, and creates the game.
    void annInvitesBob()
    {
        ASSERT_TRUE(m_ann.tap("add"));
        ASSERT_EQ(m_ann.driver().scene(), app::CREATE_GAME_SELECT_OPPONENT_SCENE);
        e2e::searchOpponents(m_ann.driver(), "Bobby");
        // A fatal failure inside the helper returns only from the helper, so it is checked here
        // before going on.
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(m_ann.shows("Bobby Tables"));
        ASSERT_TRUE(m_ann.tap("Bobby Tables"));
        ASSERT_EQ(m_ann.driver().scene(), "scripts.CreateGame1");
        ASSERT_TRUE(m_ann.tap("Default"));
        ASSERT_EQ(m_ann.driver().scene(), app::CREATE_GAME3_SCENE);
        ASSERT_TRUE(m_ann.shows("Bobby Tables"));
        ASSERT_TRUE(m_ann.tap("Create Game"));
        ASSERT_EQ(m_ann.driver().scene(), app::LIST_OF_GAMES_SCENE);
    }

    // Declared first, so the server is up before either app's constructor registers a guest on it,
    // and it is destroyed after both apps.
    servertest::TestServer m_server;
    PlayerApp m_ann { m_server, "Ann" };
    PlayerApp m_bob { m_server, "Bobby Tables" };
};

TEST_F(LobbyE2ETest, AnInvitationIsSentAcceptedAndPlayedFromTheList)
{
    annInvitesBob();
    EXPECT_EQ(m_ann.lobby().mode(), app::ListOfGames::ALLGAMES);
    EXPECT_TRUE(m_ann.shows("Waiting for\nBobby Tables\nto accept."));

    m_bob.go(app::LIST_OF_GAMES_SCENE);
    EXPECT_TRUE(m_bob.shows("vs Ann"));
    ASSERT_TRUE(m_bob.tap("Accept"));
    // Accepting starts the game with Ann to move. It therefore leaves Bob's your-turn list and
    // shows only among all of his games.
    EXPECT_FALSE(m_bob.shows("Accept"));
    EXPECT_FALSE(m_bob.shows("vs Ann")) << "the creator starts the first round";
    ASSERT_TRUE(m_bob.tap("See all of your games"));
    EXPECT_TRUE(m_bob.shows("vs Ann"));
    EXPECT_TRUE(m_bob.shows("Ann's turn"));

    // Ann's your-turn list learns of it on the next poll and queues it for the table.
    m_ann.go(app::LIST_OF_GAMES_SCENE);
    // Counted after the scene has opened and settled, so requests made on entering are left out
    // and the 30 seconds account for exactly one more.
    size_t polls = m_ann.sentTo("getYourTurnGames.php");
    m_ann.driver().advance(30000);
    m_ann.driver().idle();
    EXPECT_EQ(m_ann.sentTo("getYourTurnGames.php"), polls + 1);
    EXPECT_TRUE(m_ann.shows("Your Turn"));
    ASSERT_EQ(m_ann.lobby().gameIDList().size(), 1u);
    EXPECT_EQ(m_ann.lobby().gameIDList()[0]["roundID"], 1);
    // A game ID is ten characters followed by its creator's player ID, so cutting off the first
    // ten must leave Ann's.
    EXPECT_EQ(m_ann.lobby().gameIDList()[0]["gameID"].get<std::string>().substr(10), m_ann.id());
}

TEST_F(LobbyE2ETest, ADeclinedInvitationLeavesBothLists)
{
    annInvitesBob();
    m_bob.go(app::LIST_OF_GAMES_SCENE);
    ASSERT_TRUE(m_bob.tap("Decline"));
    EXPECT_FALSE(m_bob.shows("vs Ann"));
    EXPECT_TRUE(m_bob.shows("See all of your games"));
    // Mode 2 lists all games, where Ann's waiting invitation would still show if declining had not
    // removed it.
    m_ann.go(app::LIST_OF_GAMES_SCENE, { { "mode", 2 } });
    EXPECT_FALSE(m_ann.shows("Waiting for\nBobby Tables\nto accept."));
}

TEST_F(LobbyE2ETest, ARandomOpponentGivesAGameAtOnce)
{
    ASSERT_TRUE(m_ann.tap("add"));
    ASSERT_TRUE(m_ann.tap("Random Opponent"));
    ASSERT_EQ(m_ann.driver().scene(), app::CREATE_GAME3_SCENE);
    EXPECT_TRUE(m_ann.shows("Fantasy Land"));
    ASSERT_TRUE(m_ann.tap("Create Game"));
    ASSERT_EQ(m_ann.driver().scene(), app::LIST_OF_GAMES_SCENE);
    EXPECT_EQ(m_ann.sentTo("requestRandomGame.php"), 1u);
    // The server chooses the opponent: either the computer, or Bob, the only other player
    // registered here.
    EXPECT_TRUE(m_ann.shows("vs Computer") || m_ann.shows("Waiting for\nBobby Tables\nto accept."));
}

TEST_F(LobbyE2ETest, ASearchTheServerRefusesSaysWhyAndKeepsTheText)
{
    // One character over the limit of 40 that the server's refusal names.
    const std::string tooLong(41, 'B');
    ASSERT_TRUE(m_ann.tap("add"));
    auto buttons = m_ann.driver().findAll("Search");
    ASSERT_FALSE(buttons.empty());
    // Several objects can answer to "Search"; the last one found is tapped to bring up the search
    // field.
    ASSERT_TRUE(m_ann.driver().tapAt(buttons.back().bounds.centerX(), buttons.back().bounds.centerY()));
    m_ann.driver().idle();
    auto field = m_ann.driver().find("Search Field");
    ASSERT_TRUE(field.has_value());
    field->object->textEntry()->typeText(tooLong);
    for (const auto& button : m_ann.driver().findAll("Search")) {
        // With the field open, the button that sends the search is picked by place: a visible
        // group whose top is less than 5 below the field's bottom edge. For a field ending at 100,
        // a top of 104 qualifies and 105 does not.
        if (button.kind == "group" && button.isVisible && button.bounds.top < field->bounds.bottom + 5) {
            m_ann.driver().tapAt(button.bounds.centerX(), button.bounds.centerY());
            break;
        }
    }
    m_ann.driver().idle();
    // One request went out, so the refusal comes from the server and not from a check in the app.
    EXPECT_EQ(m_ann.sentTo("searchOpponents.php"), 1u);
    ASSERT_TRUE(m_ann.driver().alert().has_value());
    EXPECT_EQ(m_ann.driver().alert()->message, "A search can have at most 40 characters.");
    m_ann.driver().pressAlert("OK");
    // Looked up afresh, so that the test sees what is on the screen after the alert has closed.
    auto kept = m_ann.driver().find("Search Field");
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(kept->isVisible);
    EXPECT_EQ(kept->object->textEntry()->enteredText(), tooLong);
}

TEST_F(LobbyE2ETest, APullPastTheTopReloadsTheYourTurnList)
{
    annInvitesBob();
    m_bob.go(app::LIST_OF_GAMES_SCENE);
    size_t before = m_bob.sentTo("getYourTurnGames.php");
    auto row = m_bob.driver().find("vs Ann");
    ASSERT_TRUE(row.has_value());
    // The row is dragged 400 down from its own centre, which pulls the list past its top.
    ASSERT_TRUE(m_bob.driver().drag("vs Ann", row->bounds.centerX(), row->bounds.centerY() + 400));
    m_bob.driver().idle();
    // Exactly one more request shows that the pull reloaded the list once. The notice is then gone
    // and the invitation is listed again.
    EXPECT_EQ(m_bob.sentTo("getYourTurnGames.php"), before + 1);
    EXPECT_FALSE(m_bob.shows("Refresh..."));
    EXPECT_TRUE(m_bob.shows("vs Ann"));
}

}
