// The server as a cheating opponent, a second client or a careless client meets it: odd and huge
// fields, requests for games and players not the caller's, and what the replies give away.

#include "tests/server/PlayTestSupport.h"

#include "server/play/PlayScripts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace servertest {

namespace {

using nlohmann::json;

// A new server for each test, with a running two-round game between Ann and Bob, Ann to move.
// Tests compare `views` before and after their requests; the later members are built from those
// declared above them.
class ProbeTest : public ::testing::Test {
protected:
    TestServer m_server;
    PlayTable m_table { m_server };
    Login m_ann { m_server.createAccount("ann@example.com", "secret", "Ann") };
    Login m_bob { m_server.createAccount("bob@example.com", "secret", "Bob") };
    std::string m_gameID { m_table.startGame(m_ann, m_bob, builtInRules("Default", 2)) };

    json views() { return { m_table.state(m_ann, m_gameID, 1)["gameData"], m_table.state(m_bob, m_gameID, 1)["gameData"] }; }
};

// The address pattern once ran before the length check and overflowed the server's stack.
TEST_F(ProbeTest, AHugeEmailIsRefusedAsTooLong)
{
    // One address has no @ sign, the other has one after 30000 characters, 59001 in all; both must
    // get the message about the length.
    for (const std::string& email : { std::string(60000, 'a'), std::string(30000, 'a') + "@" + std::string(29000, 'b') }) {
        const json reply = m_server.requestAccount(newPlayerID(), email, "secret");
        EXPECT_EQ(reply["result"], false) << email.size();
        EXPECT_EQ(reply["message"], "The email address is too long (at most 254 characters).");
    }
    EXPECT_EQ(m_server.logIn("ann@example.com", "secret")["result"], true);
}

TEST_F(ProbeTest, OddRoundNumbersAreRefusedByEveryRoundScript)
{
    const json before = views();
    for (const char* script : { "isItMyTurn.php", "updateRound.php", "dealNewRound.php", "incrementRound.php" }) {
        // Several of these would pass a lenient number reader: a sign, a leading space, an
        // exponent or hex form, or "1;DROP TABLE games" read as 1. The twenty nines exceed a
        // 64-bit integer.
        for (const char* round : { "99999999999999999999", "-5", "+1", " 1", "1e2", "0x10", "\xEF\xBC\x91", "\xff", "1;DROP TABLE games" }) {
            const json reply = m_server.postAs(m_ann, script,
                { { "gameID", m_gameID }, { "playerID", m_ann.playerID }, { "roundID", round }, { "gameData", "{}" } });
            // Both forms of refusal are allowed because `updateRound.php` reports a bad turn as 0
            // while others, such as `isItMyTurn.php`, report false, and JSON does not treat the
            // two as equal.
            EXPECT_TRUE(reply["result"] == false || reply["result"] == 0) << script << " " << round << " " << reply.dump();
            EXPECT_FALSE(reply.contains("gameData")) << script << " " << round;
        }
    }
    EXPECT_EQ(views(), before);
}

TEST_F(ProbeTest, OddGameIdsAreRefusedByEveryGameScript)
{
    // The last id is the real one followed by a zero byte and an x. The length 2 is given because
    // a plain C string would end at the zero byte, and code that reads the id that way would find
    // the real game.
    const std::vector<std::string> ids { "' OR 1=1 --", "%", "\xff\xfe", std::string(60000, '9'), m_gameID + std::string("\0x", 2) };
    for (const char* script : { "isItMyTurn.php", "updateRound.php", "dealNewRound.php", "incrementRound.php", "declineGame.php",
             "confirmPlayer.php" }) {
        for (const std::string& id : ids) {
            const json reply = m_server.postAs(m_ann, script,
                { { "gameID", id }, { "playerID", m_ann.playerID }, { "roundID", "1" }, { "gameData", "{}" }, { "quit", "true" } });
            EXPECT_EQ(reply["result"], false) << script << " " << reply.dump();
            EXPECT_FALSE(reply.contains("gameData")) << script;
        }
    }
    // `declineGame.php` was sent `quit` along with the ids, so a game wrongly matched could have
    // ended here.
    EXPECT_EQ(gameState(m_table.state(m_ann, m_gameID, 1)), "") << "the game is still played";
}

TEST_F(ProbeTest, NobodyActsOnAGameOfOthersOrAsAnotherPlayer)
{
    const Login eve = m_server.createAccount("eve@example.com", "secret", "Eve");
    const json before = views();
    const json annState = m_table.state(m_ann, m_gameID, 1);
    // A turn that Ann could really play, so the identity of the sender is the only ground for
    // refusing it.
    const std::string annTurn = submittedGameData(annState, m_ann.playerID, plainTurn(handIn(annState, m_ann.playerID), false));
    struct Attempt {
        const Login& who;
        const char* script;
        std::string playerID;
    };
    const std::vector<Attempt> attempts {
        { eve, "updateRound.php", eve.playerID },
        { eve, "updateRound.php", m_ann.playerID },
        { m_bob, "updateRound.php", m_ann.playerID },
        { eve, "dealNewRound.php", eve.playerID },
        { eve, "incrementRound.php", eve.playerID },
        { eve, "confirmPlayer.php", eve.playerID },
        { m_bob, "declineGame.php", m_ann.playerID },
    };
    for (const Attempt& attempt : attempts) {
        const json reply = m_server.postAs(attempt.who, attempt.script,
            { { "gameID", m_gameID }, { "playerID", attempt.playerID }, { "roundID", "1" }, { "gameData", annTurn }, { "quit", "true" } });
        EXPECT_EQ(reply["relogin"], true) << attempt.script << " " << reply.dump();
    }
    EXPECT_EQ(views(), before);
}

TEST_F(ProbeTest, ATurnChangesNothingButTheSendersOwnBoard)
{
    const json annState = m_table.state(m_ann, m_gameID, 1);
    // Starts from a legal turn, because a refusal would prove nothing about the forged fields: the
    // server has to accept Ann's cards and still ignore what the text says about the rest of the
    // game.
    json forged = json::parse(submittedGameData(annState, m_ann.playerID, plainTurn(handIn(annState, m_ann.playerID), false)));
    json bobHand = json::parse(forged["m_playerHands"][m_bob.playerID].get<std::string>());
    bobHand["m_longHand"] = "AS|AH|AD|AC|KS";
    forged["m_playerHands"][m_bob.playerID] = bobHand.dump();
    forged["m_currentTotalScore"] = json { { m_ann.playerID, 500 } }.dump();
    forged["m_whosTurn"] = m_ann.playerID;
    forged["m_round"] = 2;
    forged["m_gameState"] = "gameDone";
    forged["m_winner"] = m_ann.playerID;
    const json reply = m_table.sendTurn(m_ann, m_gameID, 1, forged.dump());
    EXPECT_EQ(reply["result"], 1) << reply.dump();
    const json seenByBob = m_table.state(m_bob, m_gameID, 1);
    const json game = gameDataOf(seenByBob);
    // Ann's real turn moves the game on to Bob, although the text names Ann; Bob still has an
    // empty bottom row and five dealt cards, not the five forged ones on his board.
    EXPECT_EQ(game["m_whosTurn"], m_bob.playerID);
    EXPECT_EQ(game["m_round"], 1);
    EXPECT_EQ(game.value("m_gameState", ""), "");
    EXPECT_FALSE(game.contains("m_winner"));
    EXPECT_TRUE(handIn(seenByBob, m_bob.playerID).rows[2].empty());
    EXPECT_EQ(handIn(seenByBob, m_bob.playerID).dealt.size(), 5u);
}

TEST_F(ProbeTest, MalformedTurnDataIsRefusedWithJson)
{
    const json before = views();
    // Thousands of brackets that are never closed, once as the whole text and once as the hand
    // inside well-formed outer text, so both levels of parsing meet them.
    const std::string deep(15000, '[');
    const std::string deepHand = json { { "m_playerHands", json { { m_ann.playerID, std::string(15000, '{') } } } }.dump();
    // "null" is valid JSON but no object. The last text is put together by hand because its row
    // holds a stray byte that is not valid UTF-8, which the JSON library refuses to write out.
    for (const std::string& gameData : { deep, deepHand, std::string("\xff\xfe{"), std::string(60000, 'x'), std::string("null"),
             std::string("{\"m_playerHands\":{\"") + m_ann.playerID + "\":\"{\\\"m_longHand\\\":\\\"\xc3\\\"}\"}}" }) {
        const json reply = m_table.sendTurn(m_ann, m_gameID, 1, gameData);
        EXPECT_EQ(reply["result"], 0) << reply.dump().substr(0, 200);
    }
    EXPECT_EQ(views(), before);
}

// A body sent as it stands: brackets need no encoding, so nesting can fill the whole body.
json postRaw(const TestServer& server, const Login& who, const std::string& script, const Fields& fields, const std::string& rawField)
{
    // The key and session are added here because `postBody` takes a finished body. `rawField` is a
    // whole `name=value` pair sent unchanged, so it must not hold `&`, `%` or `+`, which have
    // their own meaning in a form body.
    Fields all = fields;
    all.emplace_back("key", server.config().requestKey);
    all.emplace_back("session", who.session);
    return server.postBody("/tarrowind/" + script, formBody(all) + "&" + rawField).json();
}

// Depth 2 with brackets gives `[[]]`; with `{"a":` and 1 it gives `{"a":{"a":1}}`. The result is
// balanced, so a parser cannot turn it away as a syntax error and has to cope with the full depth.
std::string nested(const std::string& open, const std::string& inner, const std::string& close, std::size_t depth)
{
    std::string text;
    for (std::size_t level = 0; level < depth; ++level)
        text += open;
    text += inner;
    for (std::size_t level = 0; level < depth; ++level)
        text += close;
    return text;
}

TEST_F(ProbeTest, DeeplyNestedJsonInAnyFieldIsRefusedWithJson)
{
    const json before = views();
    const Fields turn { { "gameID", m_gameID }, { "playerID", m_ann.playerID }, { "roundID", "1" } };
    for (const std::string& gameData : { nested("[", "", "]", 30000), nested("{\"a\":", "1", "}", 10000) }) {
        const json reply = postRaw(m_server, m_ann, "updateRound.php", turn, "gameData=" + gameData);
        EXPECT_EQ(reply["result"], 0) << reply.dump().substr(0, 200);
    }
    // The fixture's game id is the clock's time followed by Ann's player id, so one is added to
    // the time to keep the ids apart even when the clock has not moved.
    const Fields game { { "playerID", m_ann.playerID }, { "gameID", std::to_string(m_server.clock().now() + 1) + m_ann.playerID }, { "player2", m_bob.playerID } };
    for (const std::string& rules : { nested("[", "", "]", 30000), nested("{\"a\":", "1", "}", 10000) }) {
        const json reply = postRaw(m_server, m_ann, "createGame.php", game, "scoringRules=" + rules);
        EXPECT_EQ(reply["result"], false) << reply.dump().substr(0, 200);
    }
    EXPECT_EQ(views(), before);
}

// Nested values under extra names are accepted, unlike rules that are nested as a whole. The game
// is played to its end in its single round, so the scripts that list games, opponents and leaders
// are asked about a finished game with such rules.
TEST_F(ProbeTest, AGameWithDeeplyNestedExtraRulesKeepsEveryScriptAnswering)
{
    const std::string gameID = std::to_string(m_server.clock().now() + 1) + m_ann.playerID;
    const std::string rules = builtInRules("Default", 1);
    const Fields game { { "playerID", m_ann.playerID }, { "gameID", gameID }, { "player2", m_bob.playerID } };
    const json created = postRaw(m_server, m_ann, "createGame.php", game,
        "scoringRules=" + rules.substr(0, rules.size() - 1) + ",\"x\":" + nested("{\"a\":", "1", "}", 4000)
            + ",\"y\":" + nested("[", "", "]", 12000) + "}");
    ASSERT_EQ(created["result"], true) << created.dump();
    EXPECT_EQ(m_server.postAs(m_bob, "confirmPlayer.php", { { "gameID", gameID } })["result"], true);
    m_table.playRound(m_ann, m_bob, gameID, false);
    for (const Login& who : { m_ann, m_bob }) {
        EXPECT_TRUE(m_server.postAs(who, "getGames.php", {}).contains("games")) << who.playerID;
        EXPECT_TRUE(m_server.postAs(who, "getOpponents.php", {}).is_array()) << who.playerID;
        EXPECT_TRUE(m_server.postAs(who, "getLeaderboard.php", {}).is_array()) << who.playerID;
    }
}

TEST_F(ProbeTest, DeeplyNestedRulesAreRefusedWithJson)
{
    const std::string gameID = m_table.newGameID(m_ann);
    const json reply = m_table.createGame(m_ann, m_bob.playerID, std::string(30000, '['), gameID);
    EXPECT_EQ(reply["result"], false) << reply.dump();
}

// The opponent's hand seen by the viewer: dealt cards, discard and turn numbers hidden, and a board
// played in fantasy land face down until the round is scored.
void expectNothingHidden(const json& roundState, const std::string& viewer, const std::string& opponent, const std::string& where)
{
    SCOPED_TRACE(where);
    expectOpponentHidden(roundState, viewer, opponent);
    const json game = gameDataOf(roundState);
    const int round = game.value("m_round", 1);
    // `m_fantasyLand` is JSON text of its own: for each player, flags keyed by the round counted
    // from 0, so in round 2 the key is "1". Text that cannot be read counts as no fantasy land.
    const json fantasy = json::parse(game.value("m_fantasyLand", std::string("{}")), nullptr, false);
    const bool inFantasy = fantasy.is_object() && fantasy.contains(opponent)
        && fantasy[opponent].value(std::to_string(round - 1), false);
    const std::string state = game.value("m_gameState", "");
    const SeenHand theirs = handIn(roundState, opponent);
    // Cards may show once the round is scored, at "roundDone" or at a "gameDone" reached by play.
    // A game ended with `m_quit` does not count as scored, so its board must stay covered.
    if (inFantasy && state != "roundDone" && !(state == "gameDone" && !game.contains("m_quit"))) {
        for (const auto& row : theirs.rows) {
            for (const std::string& card : row)
                EXPECT_EQ(card, "BB") << "a face-down fantasy board shows " << card;
        }
        // Turn numbers are keyed by card code, so listing them would name the covered cards.
        EXPECT_TRUE(theirs.cardOrders.is_null() || theirs.cardOrders.empty());
    }
}

// The lists carry game data too and are held to the same rule as the round scripts. A reply is
// either the array itself or an object with the array as text under "games"; without either, the
// script is passed over.
void expectListsHide(TestServer& server, const Login& viewer, const Login& opponent, const std::string& gameID)
{
    for (const char* script : { "getGames.php", "getYourTurnGames.php", "getListOfGames.php" }) {
        json reply = server.postAs(viewer, script, {});
        json games = reply.is_array() ? reply : json::parse(reply.value("games", std::string("null")));
        if (!games.is_array())
            continue;
        for (const json& summary : games) {
            if (summary["game_id"] == gameID && !summary["game_data"].get<std::string>().empty())
                expectNothingHidden(json { { "gameData", summary["game_data"] } }, viewer.playerID, opponent.playerID, script);
        }
    }
}

TEST(ProbeWholeGameTest, NoScriptShowsTheOpponentsHiddenCardsInAnyRound)
{
    // The server's play scripts get this one seed for their deals, and its deck has the joker
    // among the first 20 cards, so that a joker can come into play.
    const std::uint64_t seed = seedDealingJokerWithin(20);
    TestServer server([seed](http::ServerSetup& setup) { play::addPlayScripts(setup.scripts, [seed] { return seed; }); });
    PlayTable table(server);
    const Login ann = server.createAccount("ann@example.com", "secret", "Ann");
    const Login bob = server.createAccount("bob@example.com", "secret", "Bob");
    std::string rules = builtInRules("Wild Pineapple", 6);
    // Swaps a pair of queens in the rules for a hand without a pair; both texts have 8 characters.
    // `replace` throws when the hand is not found, and the test later demands that a fantasy land
    // occurred.
    rules.replace(rules.find("QD|QS|2C"), 8, "4C|3D|2H");
    const std::string gameID = table.startGame(ann, bob, rules);
    bool sawFantasy = false;
    for (int step = 0; step < 200; ++step) {
        const json seen = table.state(ann, gameID, 1000);
        const int round = roundOf(seen);
        for (const auto& [viewer, opponent] : { std::pair { ann, bob }, std::pair { bob, ann } }) {
            // Earlier rounds are asked for again at every step, from both sides, because they can
            // still be read and fall under the same rule.
            for (int earlier = 1; earlier <= round; ++earlier)
                expectNothingHidden(table.state(viewer, gameID, earlier), viewer.playerID, opponent.playerID, "isItMyTurn");
            expectListsHide(server, viewer, opponent, gameID);
        }
        const json fantasy = json::parse(gameDataOf(seen).value("m_fantasyLand", std::string("{}")));
        for (const auto& [player, flags] : fantasy.items())
            sawFantasy = sawFantasy || flags.value(std::to_string(round - 1), false);
        const std::string state = gameState(seen);
        if (state == "gameDone")
            break;
        if (state == "roundDone") {
            const json dealt = table.deal(bob, gameID, round);
            expectNothingHidden(dealt, bob.playerID, ann.playerID, "dealNewRound");
            continue;
        }
        const Login& mover = whoseTurn(seen) == ann.playerID ? ann : bob;
        const json reply = table.playTurn(mover, gameID, true);
        ASSERT_EQ(reply["result"], 1) << reply.dump();
        expectNothingHidden(reply, mover.playerID, mover.playerID == ann.playerID ? bob.playerID : ann.playerID, "updateRound");
    }
    EXPECT_EQ(gameState(table.state(ann, gameID, 1000)), "gameDone");
    EXPECT_TRUE(sawFantasy);
}

// Runs every request at once, each on its own connection.
std::vector<json> atOnce(const std::vector<std::function<json()>>& requests)
{
    // One place per request is made before the first thread starts, so the threads write to
    // separate elements. `index` is copied into each thread because the loop variable moves on.
    std::vector<json> replies(requests.size());
    std::vector<std::thread> senders;
    for (std::size_t index = 0; index < requests.size(); ++index)
        senders.emplace_back([&, index] { replies[index] = requests[index](); });
    for (std::thread& sender : senders)
        sender.join();
    return replies;
}

TEST_F(ProbeTest, DealsAndAcceptancesSentAtOnceAreAppliedOnce)
{
    const std::string gameID = std::to_string(m_server.clock().now() + 1) + m_ann.playerID;
    ASSERT_EQ(m_table.createGame(m_ann, m_bob.playerID, builtInRules("Default", 3), gameID)["result"], true);
    const auto accept = [&] { return m_server.postAs(m_bob, "confirmPlayer.php", { { "gameID", gameID } }); };
    for (const json& reply : atOnce({ accept, accept, accept, accept }))
        EXPECT_EQ(reply["result"], true) << reply.dump();
    const json started = m_table.state(m_bob, gameID, 1);
    EXPECT_EQ(gameDataOf(started)["m_turns"], 0);
    m_table.playRound(m_ann, m_bob, gameID, false);
    const json scored = m_table.state(m_ann, gameID, 1);
    // The inner function copies the login, so it does not depend on the parameter `who` after
    // `dealBy` returns; the game id is still taken by reference.
    const auto dealBy = [&](const Login& who) { return [&, who] { return m_table.deal(who, gameID, 1); }; };
    const std::vector<json> replies = atOnce({ dealBy(m_ann), dealBy(m_bob), dealBy(m_ann), dealBy(m_bob) });
    const json second = m_table.state(m_bob, gameID, 2);
    EXPECT_EQ(roundOf(second), 2);
    for (const json& reply : replies) {
        EXPECT_EQ(roundOf(reply), 2) << reply.dump();
        // After one deal, only the player to move holds cards: 5 in one hand and 0 in the other.
        // Covered cards are counted too, so the sum is the same in either player's view.
        EXPECT_EQ(handIn(reply, m_bob.playerID).dealt.size() + handIn(reply, m_ann.playerID).dealt.size(), 5u);
    }
    EXPECT_EQ(m_table.state(m_ann, gameID, 1), scored);
    // Round 2 is still being played, so it cannot be dealt past.
    EXPECT_EQ(m_table.deal(m_ann, gameID, 2)["result"], false);
}

TEST_F(ProbeTest, OddTextInSocialFieldsIsRefusedOrTakenAsText)
{
    struct Case {
        const char* script;
        Fields fields;
        bool accepted;
    };
    const std::string message = "x' ); DELETE FROM accounts; --";
    const std::vector<Case> cases {
        { "searchOpponents.php", { { "search", "%" } }, true },
        { "searchOpponents.php", { { "search", "' OR 1=1 --" } }, true },
        { "searchOpponents.php", { { "search", "\xff" } }, false },
        { "searchOpponents.php", { { "search", std::string(60000, 'a') } }, false },
        { "getChatBetween.php", { { "toPlayerID", "' OR 1=1 --" } }, false },
        { "createChat.php", { { "toPlayerID", "" }, { "messageID", std::string(32, 'a') }, { "message", "hi" } }, false },
        { "createChat.php", { { "toPlayerID", m_bob.playerID }, { "messageID", "1' OR '1" }, { "message", "hi" } }, false },
        { "createChat.php", { { "toPlayerID", m_bob.playerID }, { "messageID", std::string(32, 'b') }, { "message", "\xc3(" } }, false },
        { "createChat.php", { { "toPlayerID", m_bob.playerID }, { "messageID", std::string(32, 'c') }, { "message", message } }, true },
    };
    for (const Case& probe : cases) {
        const json reply = m_server.postAs(m_ann, probe.script, probe.fields);
        // Refused means an object with `result` false. A list, or an object without `result`,
        // counts as accepted, hence the default `true`.
        const bool refused = reply.is_object() && reply.value("result", true) == false;
        EXPECT_EQ(!refused, probe.accepted) << probe.script << " " << reply.dump().substr(0, 200);
    }
    // A `%` has to be searched for as a character; as a wildcard in an SQL pattern it would match
    // Bob's name.
    const json search = m_server.postAs(m_ann, "searchOpponents.php", { { "search", "%" } });
    EXPECT_TRUE(search.empty()) << search.dump();
    const json chat = m_server.postAs(m_bob, "getChatBetween.php", { { "toPlayerID", m_ann.playerID } });
    // Of the four messages sent, only the accepted one is stored, letter for letter.
    ASSERT_EQ(chat["chat"].size(), 1u) << chat.dump();
    EXPECT_EQ(chat["chat"][0]["message"], message);
    EXPECT_EQ(m_server.logIn("bob@example.com", "secret")["result"], true);
}

}

}
