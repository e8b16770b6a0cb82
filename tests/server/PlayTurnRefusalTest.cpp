// Turns the server must refuse, changing nothing, and turns sent twice.

#include "tests/server/PlayTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace servertest {

namespace {

using nlohmann::json;

// Each test gets its own server with Ann and Bob in round 1 of a two-round game, Ann to move and
// no card placed. The members are built in the order they are declared, and the later ones use
// those above them, so that order must stay.
class PlayTurnRefusalTest : public ::testing::Test {
protected:
    TestServer m_server;
    PlayTable m_table { m_server };
    Login m_ann { m_server.createAccount("ann@example.com", "secret", "Ann") };
    Login m_bob { m_server.createAccount("bob@example.com", "secret", "Bob") };
    std::string m_gameID { m_table.startGame(m_ann, m_bob, builtInRules("Default", 2)) };

    // Both players' views of the round, to show that a refusal changed nothing.
    std::pair<json, json> views() { return { m_table.state(m_ann, m_gameID, 1)["gameData"], m_table.state(m_bob, m_gameID, 1)["gameData"] }; }

    // Six candidates against a first deal of five cards: at least one of them was not dealt, so
    // the last return is not reached for such a hand.
    std::string cardNotDealtTo(const SeenHand& hand)
    {
        for (const char* code : { "2C", "3D", "4H", "5S", "6C", "7D" }) {
            if (std::find(hand.dealt.begin(), hand.dealt.end(), code) == hand.dealt.end())
                return code;
        }
        return "8H";
    }
};

// One refusal to provoke. A case that names neither round nor sender is sent by Ann for round 1,
// so that only the game data is at fault.
struct BadTurn {
    const char* name;
    std::function<std::string(const json& state, const SeenHand& hand)> gameData;
    int round { 1 };
    bool fromOpponent { false };
};

TEST_F(PlayTurnRefusalTest, EveryKindOfBadFirstTurnIsRefusedAndChangesNothing)
{
    const json state = m_table.state(m_ann, m_gameID, 1);
    const SeenHand hand = handIn(state, m_ann.playerID);
    // The cases index `c[0]` to `c[4]`, so the test must stop here on a shorter deal.
    ASSERT_EQ(hand.dealt.size(), 5u);
    const std::vector<std::string>& c = hand.dealt;
    const std::string stranger = cardNotDealtTo(hand);
    // The middle row stays empty, and no joker card is given because none of these boards gets to
    // 13 cards.
    auto turn = [&](std::vector<std::string> top, std::vector<std::string> bottom, std::optional<std::string> discard = {}) {
        return submittedGameData(state, m_ann.playerID, Turn { { top, {}, bottom }, discard, {} });
    };
    const std::vector<BadTurn> cases {
        { "a card not dealt", [&](auto&, auto&) { return turn({}, { c[0], c[1], c[2], c[3], stranger }); } },
        { "a dealt card left out", [&](auto&, auto&) { return turn({}, { c[0], c[1], c[2], c[3] }); } },
        { "a card placed twice", [&](auto&, auto&) { return turn({ c[0] }, { c[0], c[1], c[2], c[3], c[4] }); } },
        { "an overfilled top row", [&](auto&, auto&) { return turn({ c[0], c[1], c[2], c[3] }, { c[4] }); } },
        { "a discard without pineapple", [&](auto&, auto&) { return turn({}, { c[0], c[1], c[2], c[3] }, c[4]); } },
        { "the next round", [&](auto&, auto&) { return turn({}, { c[0], c[1], c[2], c[3], c[4] }); }, 2 },
        { "the wrong player", [&](auto&, auto&) {
             json game = gameDataOf(state);
             game["m_playerHands"][m_bob.playerID] = json { { "m_longHand", c[0] } }.dump();
             return game.dump();
         }, 1, true },
        { "broken game data", [&](auto&, auto&) { return std::string("{\"m_playerHands\":"); } },
        { "no hand of the player", [&](auto&, auto&) { return std::string("{\"m_playerHands\":{}}"); } },
        { "a hand that is not an object", [&](auto&, auto&) {
             // The hand's text is valid JSON, but an array where an object is expected; the next
             // case has a proper object with a number for a row.
             return json { { "m_playerHands", { { m_ann.playerID, "[1,2]" } } } }.dump();
         } },
        { "a row that is not a text", [&](auto&, auto&) {
             return json { { "m_playerHands", { { m_ann.playerID, json { { "m_longHand", 7 } }.dump() } } } }.dump();
         } },
    };
    // Taken once for the whole list: each case has to leave the first turn untouched for the next,
    // and a change made by one would show in its own comparison.
    const auto before = views();
    for (const BadTurn& bad : cases) {
        const Login& sender = bad.fromOpponent ? m_bob : m_ann;
        const json reply = m_table.sendTurn(sender, m_gameID, bad.round, bad.gameData(state, hand));
        // `updateRound.php` answers a bad turn with the number 0, not with `false`, and a JSON
        // comparison keeps the two apart.
        EXPECT_EQ(reply["result"], 0) << bad.name << ": " << reply.dump();
        EXPECT_FALSE(reply.value("message", "").empty()) << bad.name;
        EXPECT_EQ(views(), before) << bad.name;
    }
}

TEST_F(PlayTurnRefusalTest, PlacedCardsCannotMoveOrLeaveTheBoard)
{
    ASSERT_EQ(m_table.playTurn(m_ann, m_gameID, false)["result"], 1);
    ASSERT_EQ(m_table.playTurn(m_bob, m_gameID, false)["result"], 1);
    const json state = m_table.state(m_ann, m_gameID, 1);
    const SeenHand hand = handIn(state, m_ann.playerID);
    ASSERT_EQ(hand.dealt.size(), 1u);
    const std::string placed = hand.rows[2].front();

    auto withRows = [&](const std::string& middle, const std::string& bottom) {
        json game = gameDataOf(state);
        json mine = hand.raw;
        mine["m_middleHand"] = middle;
        mine["m_longHand"] = bottom;
        mine.erase("m_playableCards");
        game["m_playerHands"][m_ann.playerID] = mine.dump();
        return game.dump();
    };
    // `rest` is the bottom row without its first card. The first case keeps the count right, 1 in
    // the middle and 4 + 1 at the bottom for 6 cards, so only the move is wrong; the second has 1
    // + 4 = 5, and the placed card is gone.
    std::string rest;
    for (std::size_t i = 1; i < hand.rows[2].size(); ++i)
        rest += (rest.empty() ? "" : "|") + hand.rows[2][i];
    const auto before = views();
    for (const auto& [name, gameData] : std::vector<std::pair<std::string, std::string>> {
             { "a placed card moved up", withRows(placed, rest + "|" + hand.dealt[0]) },
             { "a placed card taken away", withRows(hand.dealt[0], rest) },
         }) {
        const json reply = m_table.sendTurn(m_ann, m_gameID, 1, gameData);
        EXPECT_EQ(reply["result"], 0) << name << ": " << reply.dump();
        EXPECT_EQ(views(), before) << name;
    }
}

// A board without a new card equals the board the server already holds, which is also how a
// repeated turn looks. A repeat is answered with 1, so these cases must be told apart from it.
TEST_F(PlayTurnRefusalTest, ATurnThatAddsNoCardIsRefusedNotTakenForAResend)
{
    ASSERT_EQ(m_table.playTurn(m_ann, m_gameID, false)["result"], 1);
    ASSERT_EQ(m_table.playTurn(m_bob, m_gameID, false)["result"], 1);
    const json annState = m_table.state(m_ann, m_gameID, 1);
    const json bobState = m_table.state(m_bob, m_gameID, 1);
    const SeenHand hand = handIn(annState, m_ann.playerID);
    ASSERT_EQ(hand.dealt.size(), 1u);
    auto emptyCodes = [&] {
        json game = gameDataOf(annState);
        json mine = hand.raw;
        // The two bars add blank codes to the text but no card; `split` would drop them, so the
        // row text is extended directly.
        mine["m_longHand"] = mine["m_longHand"].get<std::string>() + "||";
        game["m_playerHands"][m_ann.playerID] = mine.dump();
        return game.dump();
    };
    const std::vector<std::tuple<const char*, const Login*, std::string>> cases {
        { "the dealt card left out", &m_ann, submittedGameData(annState, m_ann.playerID, Turn {}) },
        { "a discard outside pineapple", &m_ann, submittedGameData(annState, m_ann.playerID, Turn { {}, hand.dealt[0], {} }) },
        { "empty codes", &m_ann, emptyCodes() },
        { "the board sent out of turn", &m_bob, submittedGameData(bobState, m_bob.playerID, Turn {}) },
    };
    const auto before = views();
    for (const auto& [name, sender, gameData] : cases) {
        const json reply = m_table.sendTurn(*sender, m_gameID, 1, gameData);
        EXPECT_EQ(reply["result"], 0) << name << ": " << reply.dump();
        EXPECT_FALSE(reply.value("message", "").empty()) << name;
        EXPECT_EQ(views(), before) << name;
    }
}

TEST_F(PlayTurnRefusalTest, ATurnSentTwiceIsAppliedOnce)
{
    const json state = m_table.state(m_ann, m_gameID, 1);
    const std::string gameData = submittedGameData(state, m_ann.playerID, plainTurn(handIn(state, m_ann.playerID), false));
    const json first = m_table.sendTurn(m_ann, m_gameID, 1, gameData);
    ASSERT_EQ(first["result"], 1);
    const json again = m_table.sendTurn(m_ann, m_gameID, 1, gameData);
    EXPECT_EQ(again["result"], 1);
    EXPECT_EQ(again["gameData"], first["gameData"]);

    // Still the same after the opponent has played on.
    ASSERT_EQ(m_table.playTurn(m_bob, m_gameID, false)["result"], 1);
    // Taken after Bob's turn, so the comparison shows that the old turn neither undoes his move
    // nor passes the turn again.
    const auto before = views();
    EXPECT_EQ(m_table.sendTurn(m_ann, m_gameID, 1, gameData)["result"], 1);
    EXPECT_EQ(views(), before);
}

TEST_F(PlayTurnRefusalTest, CopiesOfATurnSentAtOnceAreAppliedOnce)
{
    const json state = m_table.state(m_ann, m_gameID, 1);
    const std::string gameData = submittedGameData(state, m_ann.playerID, plainTurn(handIn(state, m_ann.playerID), false));
    // The vector has its full size before a thread starts, and each thread writes only the element
    // that `reply` names, so no lock is needed; all are joined before the replies are read.
    std::vector<json> replies(4);
    std::vector<std::thread> senders;
    for (json& reply : replies)
        senders.emplace_back([&] { reply = m_table.sendTurn(m_ann, m_gameID, 1, gameData); });
    for (std::thread& sender : senders)
        sender.join();
    for (const json& reply : replies)
        EXPECT_EQ(reply["result"], 1) << reply.dump();
    const json after = m_table.state(m_bob, m_gameID, 1);
    // One counted turn and five cards dealt to Bob: a second application would have moved the game
    // past this point.
    EXPECT_EQ(gameDataOf(after)["m_turns"], 1);
    EXPECT_EQ(handIn(after, m_bob.playerID).dealt.size(), 5u);
}

TEST_F(PlayTurnRefusalTest, RoundScriptsNameAGameAndARoundOfTheCaller)
{
    const Login eve = m_server.createAccount("eve@example.com", "secret", "Eve");
    // An outsider to an existing game is told to log in again, while a game that does not exist is
    // answered with `result` false.
    const json outsider = m_table.state(eve, m_gameID, 1);
    EXPECT_EQ(outsider["relogin"], true);
    EXPECT_EQ(m_server.postAs(eve, "declineGame.php", { { "gameID", m_gameID }, { "quit", "true" } })["relogin"], true);
    EXPECT_EQ(m_table.state(m_ann, "1" + m_ann.playerID, 1)["result"], false);
    // Rounds count from 1, so "0" is refused like text that is not a whole number, and the reply
    // must not carry a view.
    for (const char* round : { "", "0", "x", "-1", "1.5" }) {
        const json reply = m_server.postAs(m_ann, "isItMyTurn.php", { { "gameID", m_gameID }, { "playerID", m_ann.playerID }, { "roundID", round } });
        EXPECT_EQ(reply["result"], false) << round;
        EXPECT_FALSE(reply.contains("gameData")) << round;
    }
}

}

}
