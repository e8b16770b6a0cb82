// Game creation offscreen on scripted replies: what it shows, the bodies it sends, the ids it makes and
// where each reply leads.
#include "LobbyTestSupport.h"

#include "app/scripts/lobby/CreateGame3.h"
#include "records/ScoringRules.h"
#include "platform/Runtime.h"

#include <gtest/gtest.h>

namespace {

using lobbytest::Json;
using lobbytest::LobbyApp;
using lobbytest::ME;

const std::string BOB = "b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0";

// Builds the scene's parameters. Both entries are JSON serialised into strings, not nested
// objects, so the screen has to parse them again.
Json params(app::BuiltinSet set, const Json& opponent)
{
    const app::BuiltinScoringRules& rules = app::ScoringRules::builtinSet(set);
    Json scoring { { "name", rules.name }, { "data", rules.data }, { "editable", false } };
    return { { "scoring", scoring.dump() }, { "opponent", opponent.dump() } };
}

const Json BOB_RECORD { { "player_id", BOB }, { "alias", "Bob" }, { "avatar_id", "4" } };
// Unlike Bob's record, this one has its id under "playerID" and as the number -1. It leads to the
// random game request instead of an invitation.
const Json RANDOM_RECORD { { "playerID", -1 }, { "alias", "Random Opponent" }, { "avatar_id", -1 } };

class CreateGame3Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app.reply("createGame.php", "{\"result\":true,\"message\":\"The game was created.\"}");
        m_app.reply("requestRandomGame.php", "{\"result\":true,\"message\":\"The game was created.\"}");
        // A successful creation opens the games list, which asks for its games; holding that
        // request leaves it unanswered, so no reply can disturb the checks.
        m_app.hold("getGames.php");
        // Records the parameters of each entry into the scene that Back leads to.
        m_rules = m_app.record("scripts.CreateGame1");
    }

    // Whole seconds by integer division: 12999 ms gives "12", as does 12000 ms. The expected game
    // id starts with this text.
    std::string seconds() { return std::to_string(m_app.harness().runtime().nowMs() / 1000); }

    LobbyApp m_app;
    std::shared_ptr<lobbytest::RecordingScene> m_rules;
};

TEST_F(CreateGame3Test, AChosenOpponentIsInvitedUnderTheChosenRules)
{
    m_app.go(app::CREATE_GAME3_SCENE, params(app::BuiltinSet::PINEAPPLE, BOB_RECORD));
    EXPECT_TRUE(m_app.driver().isShowing("Select Opponent"));
    EXPECT_TRUE(m_app.driver().isShowing("Pineapple"));
    EXPECT_TRUE(m_app.driver().isShowing("Bob"));
    EXPECT_LT(m_app.topOf("Scoring"), m_app.topOf("Opponent"));
    m_app.screenshot("CreateGame3.png");

    // Read right before the tap, since the id is made from the clock at that moment and idle() may
    // move the clock on.
    std::string id = seconds() + ME;
    ASSERT_TRUE(m_app.driver().tap("Create Game"));
    m_app.driver().idle();
    ASSERT_EQ(m_app.requestsTo("createGame.php").size(), 1u);
    const std::string rules = app::ScoringRules::builtinSet(app::BuiltinSet::PINEAPPLE).data;
    // The bodies are compared as text, so the order of the fields counts as well as their values.
    // The two unused player fields are sent empty.
    app::FormBody expected;
    expected.add("playerID", ME).add("gameID", id).add("numPlayers", 2).add("version", 217).add("scoringRules", rules);
    expected.add("rounds", 20).add("player2", BOB).add("player3", "").add("player4", "").add("key", m_app.state().m_key);
    expected.add("session", lobbytest::SESSION);
    EXPECT_EQ(m_app.requestsTo("createGame.php")[0].body, expected.text());
    // The expected body comes from FormBody too, so this literal check would catch empty fields
    // being dropped on both sides.
    EXPECT_NE(m_app.requestsTo("createGame.php")[0].body.find("&player3=&player4=&key="), std::string::npos);
    EXPECT_EQ(m_app.driver().scene(), app::LIST_OF_GAMES_SCENE);
    EXPECT_EQ(m_app.lobby().mode(), app::ListOfGames::ALLGAMES);
}

// The random request has its own script and names no player2 to player4; the field list is
// compared in order, and createGame.php must not be called at all.
TEST_F(CreateGame3Test, ARandomOpponentIsAskedForWithoutPlayerFields)
{
    m_app.go(app::CREATE_GAME3_SCENE, params(app::BuiltinSet::FANTASY_LAND, RANDOM_RECORD));
    EXPECT_TRUE(m_app.driver().isShowing("Random Opponent"));
    ASSERT_TRUE(m_app.driver().tap("Create Game"));
    m_app.driver().idle();
    ASSERT_EQ(m_app.requestsTo("requestRandomGame.php").size(), 1u);
    EXPECT_EQ(m_app.requestsTo("createGame.php").size(), 0u);
    EXPECT_EQ(lobbytest::fieldNames(m_app.requestsTo("requestRandomGame.php")[0].body),
        (std::vector<std::string> { "playerID", "gameID", "numPlayers", "version", "scoringRules", "rounds", "key", "session" }));
    EXPECT_NE(m_app.requestsTo("requestRandomGame.php")[0].body.find("&rounds=10&"), std::string::npos);
}

TEST_F(CreateGame3Test, IdsFollowTheClockSecond)
{
    // Without a reply the screen stays open, so the button can be tapped three times.
    m_app.hold("createGame.php");
    m_app.go(app::CREATE_GAME3_SCENE, params(app::BuiltinSet::DEFAULT, BOB_RECORD));
    // Moves to the start of a second: at 12345 ms it advances 655 to 13000. The taps then follow
    // at offsets 0, 500 and 1100 ms, two in one second and the third in the next. From 12700 the
    // second tap would already cross into a new second.
    m_app.driver().advance(1000 - m_app.harness().runtime().nowMs() % 1000);
    ASSERT_TRUE(m_app.driver().tap("Create Game"));
    m_app.driver().advance(500);
    ASSERT_TRUE(m_app.driver().tap("Create Game"));
    m_app.driver().advance(600);
    ASSERT_TRUE(m_app.driver().tap("Create Game"));
    auto sent = m_app.requestsTo("createGame.php");
    ASSERT_EQ(sent.size(), 3u);
    auto idOf = [](const std::string& body) {
        // Skips the 7 characters of "gameID=" and reads up to the next ampersand; the field is
        // never last in the body, so one is found.
        size_t start = body.find("gameID=") + 7;
        return body.substr(start, body.find('&', start) - start);
    };
    EXPECT_EQ(idOf(sent[0].body), idOf(sent[1].body));
    EXPECT_NE(idOf(sent[1].body), idOf(sent[2].body));
    // The id is the clock's seconds, ten digits, followed directly by the player's id.
    EXPECT_EQ(idOf(sent[2].body).size(), 10 + ME.size());
}

// Leaving the screen does not cancel the creation: the held reply arrives while the earlier scene
// is showing and still opens the games list.
TEST_F(CreateGame3Test, TheReplyOpensTheGamesListAfterThePlayerWentBack)
{
    m_app.hold("createGame.php");
    Json given = params(app::BuiltinSet::WILD_JOKER, BOB_RECORD);
    m_app.go(app::CREATE_GAME3_SCENE, given);
    ASSERT_TRUE(m_app.driver().tap("Create Game"));
    ASSERT_TRUE(m_app.driver().tap("Back"));
    m_app.driver().idle();
    EXPECT_EQ(m_app.driver().scene(), "scripts.CreateGame1");
    ASSERT_EQ(m_rules->m_entries.size(), 1u);
    // Back returns the parameters unchanged, so the earlier scene can restore the choice.
    EXPECT_EQ(m_rules->m_entries[0], given);

    EXPECT_TRUE(m_app.answer("createGame.php", "{\"result\":true}"));
    m_app.driver().idle();
    EXPECT_EQ(m_app.driver().scene(), app::LIST_OF_GAMES_SCENE);
}

TEST_F(CreateGame3Test, ARefusalIsSaidAndTheScreenStays)
{
    m_app.reply("createGame.php", "{\"result\":false,\"message\":\"The opponent chosen has no account.\"}");
    m_app.go(app::CREATE_GAME3_SCENE, params(app::BuiltinSet::DEFAULT, BOB_RECORD));
    ASSERT_TRUE(m_app.driver().tap("Create Game"));
    m_app.driver().idle();
    ASSERT_TRUE(m_app.driver().alert().has_value());
    EXPECT_EQ(m_app.driver().alert()->message, "The opponent chosen has no account.");
    // The first alert is closed before the second attempt, so the alert found at the end belongs
    // to the new reply.
    EXPECT_TRUE(m_app.driver().pressAlert("OK"));
    EXPECT_EQ(m_app.driver().scene(), app::CREATE_GAME3_SCENE);

    // A body that is not JSON has no message to show, so the screen falls back on its own text.
    m_app.reply("createGame.php", "<html>502</html>");
    ASSERT_TRUE(m_app.driver().tap("Create Game"));
    m_app.driver().idle();
    ASSERT_TRUE(m_app.driver().alert().has_value());
    EXPECT_EQ(m_app.driver().alert()->message, "The game could not be created.  Please try again.");
}

}
