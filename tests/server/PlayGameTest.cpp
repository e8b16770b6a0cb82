// Whole games by the protocol alone, two people on the real server.

#include "tests/server/PlayTestSupport.h"

#include "server/play/PlayScripts.h"

#include <gtest/gtest.h>

namespace servertest {

namespace {

using nlohmann::json;

// Plays whole games between two people by sending the server the requests a client would send,
// from the invitation to moving on after the last round. Each step reads the state or a game list
// again, often as both players, because what a reply shows depends on who asks. The game goes
// through a fixed order: create, confirm, turns until the round is scored, deal, and turns again
// until the winner is known. The server member comes first because the table and both accounts are
// made from it. The joker test sets up a server of its own, since it needs a known deal.
class PlayGameTest : public ::testing::Test {
protected:
    TestServer m_server;
    PlayTable m_table { m_server };
    Login m_ann { m_server.createAccount("ann@example.com", "secret", "Ann") };
    Login m_bob { m_server.createAccount("bob@example.com", "secret", "Bob") };

    // The scripts answer in two shapes. "getListOfGames.php" gives the array itself; the others
    // wrap it as JSON text in "games", where the text "null" stands for no games and becomes an
    // empty array here.
    json summaries(const Login& who, const std::string& script)
    {
        const json reply = m_server.postAs(who, script, { { "playerID", who.playerID } });
        if (script == "getListOfGames.php")
            return reply;
        return reply["games"] == "null" ? json::array() : json::parse(reply["games"].get<std::string>());
    }

    json summaryOf(const Login& who, const std::string& script, const std::string& gameID)
    {
        for (const json& summary : summaries(who, script)) {
            if (summary["game_id"] == gameID)
                return summary;
        }
        // Null means the game is not in that list, which several tests check for on purpose.
        return nullptr;
    }
};

TEST_F(PlayGameTest, AStandardGameOfTwoRoundsIsPlayedToItsWinner)
{
    const std::string rules = builtInRules("Default", 2);
    const std::string gameID = m_table.newGameID(m_ann);
    ASSERT_EQ(m_table.createGame(m_ann, m_bob.playerID, rules, gameID)["result"], true);

    // An open invitation: listed for both with an empty record; only Bob's turn list holds it.
    const json invitation = summaryOf(m_bob, "getYourTurnGames.php", gameID);
    ASSERT_TRUE(invitation.is_object());
    EXPECT_EQ(invitation["game_data"], "");
    EXPECT_EQ(invitation["creator_id"], m_ann.playerID);
    // "player_id" is the opponent of whoever asks: Ann in Bob's list, and Bob in Ann's list below.
    EXPECT_EQ(invitation["player_id"], m_ann.playerID);
    EXPECT_EQ(invitation["scoring_data"], rules);
    EXPECT_TRUE(summaryOf(m_ann, "getYourTurnGames.php", gameID).is_null());
    EXPECT_EQ(summaryOf(m_ann, "getGames.php", gameID)["player_id"], m_bob.playerID);
    // Nobody is to move until the invitation is accepted.
    EXPECT_EQ(whoseTurn(m_table.state(m_ann, gameID, 1)), "");

    // Accepting is what deals the first round; the state read next already shows Ann's five cards.
    ASSERT_EQ(m_server.postAs(m_bob, "confirmPlayer.php", { { "playerID", m_bob.playerID }, { "gameID", gameID } })["result"], true);
    const json first = m_table.state(m_ann, gameID, 1);
    EXPECT_EQ(first["scoringData"], rules);
    EXPECT_EQ(json::parse(first["aliases"].get<std::string>()), (json { { m_ann.playerID, "Ann" }, { m_bob.playerID, "Bob" } }));
    // The text "null", not a JSON null.
    EXPECT_EQ(first["chat"], "null");
    EXPECT_EQ(whoseTurn(first), m_ann.playerID);
    EXPECT_EQ(handIn(first, m_ann.playerID).dealt.size(), 5u);
    EXPECT_FALSE(first.contains("scoreDetail"));

    const json scored = m_table.playRound(m_ann, m_bob, gameID, false);
    ASSERT_EQ(gameState(scored), "roundDone");
    // The start passes to the other player with each round: Ann began round 1.
    EXPECT_EQ(whoseTurn(scored), m_bob.playerID) << "the starter of round 2";
    const json detail = json::parse(scored["scoreDetail"].get<std::string>());
    ASSERT_TRUE(detail.contains(m_ann.playerID) && detail.contains(m_bob.playerID));
    EXPECT_TRUE(detail[m_ann.playerID]["misset"].is_string());
    EXPECT_TRUE(detail[m_ann.playerID]["roundFinal"].is_number_integer());
    // What one player gains the other loses, for example 6 and -6.
    EXPECT_EQ(detail[m_ann.playerID]["roundFinal"].get<int>() + detail[m_bob.playerID]["roundFinal"].get<int>(), 0);
    const json inList = summaryOf(m_ann, "getYourTurnGames.php", gameID);
    // The type is checked apart from the value, because the JSON library also takes 1.0 as equal
    // to 1.
    EXPECT_TRUE(inList["current_round"].is_number_integer());
    EXPECT_EQ(inList["current_round"], 1);
    // "round_id" is the round this player has got to, and "current_round" is the game's. They part
    // at the end of this test.
    EXPECT_EQ(inList["round_id"], 1);

    // Either player deals, once: Ann's later deal and Bob's resend answer the round Bob dealt.
    const json dealt = m_table.deal(m_bob, gameID, 1);
    EXPECT_EQ(roundOf(dealt), 2);
    EXPECT_EQ(whoseTurn(dealt), m_bob.playerID);
    const std::vector<std::string> bobsCards = handIn(dealt, m_bob.playerID).dealt;
    EXPECT_EQ(bobsCards.size(), 5u);
    // Comparing the cards shows that nothing was dealt again: a fresh deal would almost surely
    // give Bob other cards.
    EXPECT_EQ(handIn(m_table.deal(m_bob, gameID, 1), m_bob.playerID).dealt, bobsCards);
    EXPECT_EQ(roundOf(m_table.deal(m_ann, gameID, 1)), 2);
    EXPECT_EQ(handIn(m_table.state(m_bob, gameID, 2), m_bob.playerID).dealt, bobsCards);
    EXPECT_EQ(summaryOf(m_ann, "getGames.php", gameID)["current_round"], 2);
    // The first round stays as it was scored.
    EXPECT_EQ(gameState(m_table.state(m_ann, gameID, 1)), "roundDone");

    const json over = m_table.playRound(m_ann, m_bob, gameID, false);
    ASSERT_EQ(gameState(over), "gameDone");
    const json record = gameDataOf(over);
    const json totals = json::parse(record["m_currentTotalScore"].get<std::string>());
    const long long annTotal = totals[m_ann.playerID], bobTotal = totals[m_bob.playerID];
    // Equal totals give "TIE", otherwise the id of the player with more: 4 and -4 name Ann, -4 and
    // 4 name Bob.
    EXPECT_EQ(record["m_winner"], annTotal == bobTotal ? "TIE" : annTotal > bobTotal ? m_ann.playerID : m_bob.playerID);
    EXPECT_EQ(m_table.state(m_ann, gameID, 7)["gameData"], over["gameData"]) << "a round above the current one";
    // Round 2 was the last of two, so there is nothing left to deal.
    EXPECT_EQ(m_table.deal(m_ann, gameID, 2)["result"], false);

    // Listed as a next game until the player moves on from it.
    EXPECT_EQ(summaryOf(m_ann, "getListOfGames.php", gameID)["round_id"], 2);
    // Round 3 does not exist in this game. Naming it moves Ann past the end and takes the game off
    // her list, while Bob's place stays at 2.
    EXPECT_EQ(m_server.postAs(m_ann, "incrementRound.php", { { "gameID", gameID }, { "playerID", m_ann.playerID }, { "roundID", "3" } })["result"],
        true);
    EXPECT_TRUE(summaryOf(m_ann, "getListOfGames.php", gameID).is_null());
    EXPECT_EQ(summaryOf(m_ann, "getGames.php", gameID)["round_id"], 3);
    EXPECT_EQ(summaryOf(m_bob, "getListOfGames.php", gameID)["round_id"], 2);
}

TEST_F(PlayGameTest, APineappleRoundDiscardsOneOfEveryThreeCards)
{
    const std::string gameID = m_table.startGame(m_ann, m_bob, builtInRules("Pineapple", 1, false));
    ASSERT_EQ(m_table.playTurn(m_ann, gameID, true)["result"], 1);
    ASSERT_EQ(m_table.playTurn(m_bob, gameID, true)["result"], 1);
    // Both first turns are done, so this is the third turn of the round and the first with three
    // cards.
    const json third = m_table.state(m_ann, gameID, 1);
    const SeenHand dealt = handIn(third, m_ann.playerID);
    ASSERT_EQ(dealt.dealt.size(), 3u);

    // Three cards, all placed and none discarded: refused.
    Turn keepAll = plainTurn(dealt, false);
    EXPECT_EQ(m_table.sendTurn(m_ann, gameID, 1, submittedGameData(third, m_ann.playerID, keepAll))["result"], 0);

    // The refused turn changed nothing, so the state read before it still serves for a valid one.
    const json played = m_table.sendTurn(m_ann, gameID, 1, submittedGameData(third, m_ann.playerID, plainTurn(dealt, true)));
    ASSERT_EQ(played["result"], 1);
    // A plain turn with a discard gives up the first dealt card. Ann sees it in her own reply, but
    // Bob's view must not show it.
    EXPECT_EQ(handIn(played, m_ann.playerID).discard, dealt.dealt.front());
    EXPECT_FALSE(handIn(m_table.state(m_bob, gameID, 1), m_ann.playerID).discard);

    const json scored = m_table.playRound(m_ann, m_bob, gameID, true);
    EXPECT_EQ(gameState(scored), "gameDone");
    for (const Login& who : { m_ann, m_bob }) {
        std::size_t placed = 0;
        for (const auto& row : handIn(scored, who.playerID).rows)
            placed += row.size();
        // Five cards from the first turn and two from each of four later ones: 5 + 4 * 2 = 13.
        EXPECT_EQ(placed, 13u);
    }
}

TEST(PlayJokerGameTest, TheJokerTakesTheCardItsPlayerChooses)
{
    // Two full boards take 26 cards, so a joker within the first 26 is sure to reach one of the
    // players.
    const std::uint64_t seed = seedDealingJokerWithin(26);
    // The play scripts are given a seed source that returns this one value, which makes the deal
    // known. Both lambdas copy the seed, so neither depends on this function's variable.
    TestServer server([seed](http::ServerSetup& setup) { play::addPlayScripts(setup.scripts, [seed] { return seed; }); });
    PlayTable table(server);
    const Login ann = server.createAccount("ann@example.com", "secret", "Ann");
    const Login bob = server.createAccount("bob@example.com", "secret", "Bob");
    const std::string gameID = table.startGame(ann, bob, builtInRules("Wild Joker ", 1));

    // Play until the turn that completes the joker's board.
    bool chosen = false;
    for (int turn = 0; turn < 30; ++turn) {
        const json current = table.state(ann, gameID, 1);
        const Login& mover = whoseTurn(current) == ann.playerID ? ann : bob;
        // The state is read again as the mover, because Ann's view does not show Bob's cards.
        const json mine = table.state(mover, gameID, 1);
        const SeenHand hand = handIn(mine, mover.playerID);
        std::size_t placed = hand.rows[0].size() + hand.rows[1].size() + hand.rows[2].size();
        // The joker may be among the cards just dealt or may lie in a row since an earlier turn,
        // so both places are searched.
        bool joker = std::find(hand.dealt.begin(), hand.dealt.end(), "RR") != hand.dealt.end();
        for (const auto& row : hand.rows)
            joker = joker || std::find(row.begin(), row.end(), "RR") != row.end();
        // True on the turn that fills the board, for example with 12 cards placed and one dealt.
        if (joker && placed + hand.dealt.size() == 13) {
            EXPECT_EQ(hand.raw["m_jokerPlacement"], hand.cardOrders["RR"]);
            const Turn unnamed = plainTurn(hand, false);
            // The same placements with only the joker's card changed, so the refusal can come from
            // nothing else.
            Turn impossible = unnamed;
            impossible.jokerCard = "1X";
            EXPECT_EQ(table.sendTurn(mover, gameID, 1, submittedGameData(mine, mover.playerID, impossible))["result"], 0);
            // Keeps the placements and leaves the other fields empty.
            const json plain = json::parse(submittedGameData(mine, mover.playerID, Turn { unnamed.added, {}, {} }));
            EXPECT_EQ(table.sendTurn(mover, gameID, 1, plain.dump())["result"], 0) << "no card chosen for the joker";
            const json played = table.sendTurn(mover, gameID, 1, submittedGameData(mine, mover.playerID, plainTurn(hand, false, "KD")));
            ASSERT_EQ(played["result"], 1) << played.dump();
            const SeenHand after = handIn(played, mover.playerID);
            EXPECT_EQ(after.raw["m_jokerValue"], "KD");
            chosen = true;
            break;
        }
        ASSERT_EQ(table.playTurn(mover, gameID, false)["result"], 1);
    }
    // Without this, a game in which the joker never came up would pass with nothing tested.
    EXPECT_TRUE(chosen);
    // The joker's player may have filled the board first, so the other may still have a turn to
    // play.
    const json scored = table.playRound(ann, bob, gameID, false);
    EXPECT_EQ(gameState(scored), "gameDone");
}

}

}
