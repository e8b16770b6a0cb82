// Games against the computer, and the opponent a random game finds.

#include "tests/server/PlayTestSupport.h"

#include "server/store/Migrations.h"

#include <gtest/gtest.h>

namespace servertest {

namespace {

using nlohmann::json;

const std::string COMPUTER = store::COMPUTER_PLAYER_ID;

class PlayComputerTest : public ::testing::Test {
protected:
    TestServer m_server;
    PlayTable m_table { m_server };
    Login m_ann { m_server.createAccount("ann@example.com", "secret", "Ann") };

    json randomGame(const Login& who, const std::string& gameID)
    {
        return m_server.postAs(who, "requestRandomGame.php",
            { { "playerID", who.playerID }, { "gameID", gameID }, { "numPlayers", "2" }, { "version", "217" },
                { "scoringRules", builtInRules("Fantasy Land", 10) }, { "rounds", "10" } });
    }

    json summaryOf(const Login& who, const std::string& gameID)
    {
        const json reply = m_server.postAs(who, "getGames.php", { { "playerID", who.playerID } });
        for (const json& summary : json::parse(reply["games"].get<std::string>())) {
            if (summary["game_id"] == gameID)
                return summary;
        }
        return nullptr;
    }
};

TEST_F(PlayComputerTest, APersonPlaysAWholeGameAgainstTheComputer)
{
    const std::string gameID = m_table.newGameID(m_ann);
    ASSERT_EQ(m_table.createGame(m_ann, COMPUTER, builtInRules("Default", 2), gameID)["result"], true);
    json state = m_table.state(m_ann, gameID, 1);
    EXPECT_EQ(whoseTurn(state), m_ann.playerID) << "accepted at once";
    EXPECT_EQ(json::parse(state["aliases"].get<std::string>())[COMPUTER], "Computer");

    int requests = 0;
    while (gameState(state) != "gameDone" && ++requests < 40) {
        if (gameState(state) == "roundDone") {
            state = m_table.deal(m_ann, gameID, roundOf(state));
            ASSERT_EQ(roundOf(state), 2);
        } else {
            ASSERT_EQ(whoseTurn(state), m_ann.playerID) << "the computer plays within the request";
            state = m_table.playTurn(m_ann, gameID, false);
            ASSERT_EQ(state["result"], 1) << state.dump();
        }
        expectOpponentHidden(state, m_ann.playerID, COMPUTER);
    }
    ASSERT_EQ(gameState(state), "gameDone");
    const json detail = json::parse(state["scoreDetail"].get<std::string>());
    EXPECT_TRUE(detail.contains(COMPUTER));
    EXPECT_FALSE(gameDataOf(state).value("m_winner", "").empty());
    EXPECT_EQ(summaryOf(m_ann, gameID)["finished"], 1);
}

TEST_F(PlayComputerTest, ARandomGameInvitesSomeoneWhoPlayedLatelyElseTheComputer)
{
    const std::string first = m_table.newGameID(m_ann);
    ASSERT_EQ(randomGame(m_ann, first)["result"], true);
    EXPECT_EQ(summaryOf(m_ann, first)["player_id"], COMPUTER) << "nobody else has played";
    EXPECT_EQ(randomGame(m_ann, first)["result"], true) << "a repeat answers as the first did";
    ASSERT_EQ(m_table.playTurn(m_ann, first, false)["result"], 1);

    const Login bob = m_server.createAccount("bob@example.com", "secret", "Bob");
    const std::string second = m_table.newGameID(bob);
    ASSERT_EQ(randomGame(bob, second)["result"], true);
    const json invitation = summaryOf(bob, second);
    EXPECT_EQ(invitation["player_id"], m_ann.playerID);
    EXPECT_EQ(invitation["game_data"], "") << "an invitation Ann is to accept";

    m_server.clock().advance(1);
    const std::string third = m_table.newGameID(bob);
    ASSERT_EQ(randomGame(bob, third)["result"], true);
    EXPECT_EQ(summaryOf(bob, third)["player_id"], COMPUTER) << "Ann has an open game with Bob";

    m_server.clock().advance(15 * 24 * 60 * 60);
    const Login carl = m_server.createAccount("carl@example.com", "secret", "Carl");
    const std::string fourth = m_table.newGameID(carl);
    ASSERT_EQ(randomGame(carl, fourth)["result"], true);
    EXPECT_EQ(summaryOf(carl, fourth)["player_id"], COMPUTER) << "Ann last played 15 days ago";
}

}

}
