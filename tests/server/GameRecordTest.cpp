/*
 * Checks how a game and its two hands turn into JSON text and back, through serialize, unserialize
 * and toJson. Each round trip builds or parses an object, writes it out, and compares the written
 * JSON, so what is left out matters as much as what is present. Hands, totals and fantasy flags
 * sit inside the game as JSON texts of their own, so a game is parsed on two levels and an error
 * on either level refuses the whole text. A refused text yields an Expected that tests false and
 * carries a message.
 */
#include "server/game/Game.h"
#include "server/game/TarrowindHand.h"

#include <gtest/gtest.h>

using namespace server::game;
using nlohmann::json;

TEST(GameHandRecord, NewHandWritesRowsAndJokerDefaultsOnly)
{
    const json written = json::parse(TarrowindHand {}.serialize());
    EXPECT_EQ(written["m_shortHand"], "");
    EXPECT_EQ(written["m_middleHand"], "");
    EXPECT_EQ(written["m_longHand"], "");
    // A hand with no joker says -1 outright, while values that have never been set are left out of
    // the text altogether.
    EXPECT_EQ(written["m_jokerPlacement"], -1);
    EXPECT_EQ(written["m_jokerWhichHand"], -1);
    EXPECT_FALSE(written.contains("m_jokerValue"));
    EXPECT_FALSE(written.contains("m_discard"));
}

TEST(GameHandRecord, RoundTripsEveryFieldAndLeavesAbsentValuesAbsent)
{
    // The long row ends in a separator on purpose: "10S|10D|" has to read as two cards, not three,
    // and is written back without the trailing bar.
    const std::string text = R"({"m_shortHand":"2C|AH","m_middleHand":"RR","m_longHand":"10S|10D|",)"
                             R"("m_playableCards":"KD|QS","m_cardOrders":{"2C":1,"AH":2,"RR":3,"10S":4,"10D":5,"KD":6,"QS":7},)"
                             R"("m_jokerPlacement":3,"m_discard":"4H"})";
    Expected<TarrowindHand> hand = TarrowindHand::unserialize(text);
    ASSERT_TRUE(hand) << hand.error();
    EXPECT_EQ(hand->m_rows[SHORT], (std::vector<std::string> { "2C", "AH" }));
    EXPECT_EQ(hand->m_rows[LONG], (std::vector<std::string> { "10S", "10D" }));
    EXPECT_EQ(hand->m_playableCards, (std::vector<std::string> { "KD", "QS" }));
    // Seven entries in m_cardOrders, matching five placed cards plus two playable ones. The
    // discard 4H has no order here and is not counted.
    EXPECT_EQ(hand->dealtCount(), 7u);
    // A missing key stays without a value; it does not become the -1 that a new hand holds,
    // otherwise rewriting an old text would add keys to it.
    EXPECT_FALSE(hand->m_jokerWhichHand.has_value());

    const json written = json::parse(hand->serialize());
    EXPECT_EQ(written["m_longHand"], "10S|10D");
    EXPECT_EQ(written["m_cardOrders"]["RR"], 3);
    EXPECT_TRUE(written["m_jokerPlacement"].is_number_integer());
    EXPECT_FALSE(written.contains("m_jokerWhichHand"));
    EXPECT_FALSE(written.contains("m_jokerValue"));
    EXPECT_EQ(written["m_discard"], "4H");
}

TEST(GameHandRecord, BadTextsAreRefusedWithAMessage)
{
    // Broken JSON, JSON that is not an object, wrong value types, unknown card codes both in a row
    // and as an order key, and a joker number with a fraction.
    const char* texts[] = {
        "", "not json", "[]", "\"text\"", R"({"m_shortHand":5})", R"({"m_longHand":"AH|ZZ"})",
        R"({"m_cardOrders":"x"})", R"({"m_cardOrders":{"AH":"one"}})", R"({"m_cardOrders":{"XX":1}})",
        R"({"m_jokerPlacement":"3"})", R"({"m_jokerPlacement":2.5})", R"({"m_discard":7})",
    };
    for (const char* text : texts) {
        Expected<TarrowindHand> hand = TarrowindHand::unserialize(text);
        EXPECT_FALSE(hand) << text;
        EXPECT_FALSE(hand.error().empty()) << text;
    }
}

TEST(GameRecord, NestsTotalsFantasyFlagsAndHandsAsJsonTexts)
{
    Game game;
    game.m_id = "1700000000abc";
    game.m_players = std::vector<std::string> { "a", "b" };
    game.m_whosTurn = "b";
    game.m_round = 2;
    game.m_currentTotalScore = std::map<std::string, long long> { { "a", -7 }, { "b", 7 } };
    // The inner key is a round number as text. Being in fantasy land is looked up under the round
    // before the current one, so with m_round 2 the flag under "1" counts.
    game.m_fantasyLand = std::map<std::string, std::map<std::string, bool>> { { "a", { { "1", true } } } };
    game.m_playerHands["a"] = TarrowindHand {};
    game.m_playerHands["b"] = TarrowindHand {};

    const json written = game.toJson();
    // Totals are a string holding JSON, not a nested object, so they need a second parse before
    // they can be compared.
    EXPECT_TRUE(written["m_currentTotalScore"].is_string());
    EXPECT_EQ(json::parse(written["m_currentTotalScore"].get<std::string>()), json::parse(R"({"a":-7,"b":7})"));
    EXPECT_EQ(json::parse(written["m_fantasyLand"].get<std::string>()), json::parse(R"({"a":{"1":true}})"));
    EXPECT_TRUE(written["m_playerHands"]["a"].is_string());
    EXPECT_EQ(written["m_round"].dump(), "2");
    EXPECT_EQ(written["m_turns"].dump(), "0");
    for (const char* absent : { "m_winner", "m_gameState", "m_quit", "m_whoStartsRound" })
        EXPECT_FALSE(written.contains(absent)) << absent;

    Expected<Game> read = Game::unserialize(game.serialize());
    ASSERT_TRUE(read) << read.error();
    // Comparing the JSON of both games covers every field toJson writes, including the ones that
    // must stay absent.
    EXPECT_EQ(read->toJson(), written);
    EXPECT_TRUE(read->isInFantasyLand("a"));
    EXPECT_FALSE(read->isInFantasyLand("b"));
    EXPECT_EQ(read->otherPlayer("a"), "b");
    EXPECT_EQ(read->whoseTurn(), "b");
}

TEST(GameRecord, WholeNumbersWrittenAsFloatsAreReadAndWrittenWithoutFraction)
{
    // 3.0 is a whole number and is accepted, also inside the nested totals text, where 5.0 comes
    // back as 5. A real fraction such as 1.5 is refused in the next test.
    Expected<Game> read = Game::unserialize(R"({"m_round":3.0,"m_turns":4,"m_currentTotalScore":"{\"a\":5.0}","m_playerHands":{}})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->toJson()["m_round"].dump(), "3");
    EXPECT_EQ(read->toJson()["m_currentTotalScore"], R"({"a":5})");
}

TEST(GameRecord, BadTextsAreRefusedWithAMessage)
{
    // Several entries are valid JSON with the wrong nesting: totals or a hand given as an object
    // instead of a text. A bad field inside a hand's text also fails the whole game, and a player
    // list must not hold just one name.
    const char* texts[] = {
        "{", "[1,2]", "null", R"({"m_players":"a"})", R"({"m_players":["a"]})", R"({"m_round":"2"})",
        R"({"m_round":1.5})", R"({"m_currentTotalScore":{"a":1}})", R"({"m_currentTotalScore":"not json"})",
        R"({"m_currentTotalScore":"{\"a\":\"x\"}"})", R"({"m_fantasyLand":"{\"a\":true}"})",
        R"({"m_playerHands":[]})", R"({"m_playerHands":{"a":{}}})", R"({"m_playerHands":{"a":"{\"m_shortHand\":1}"}})",
        R"({"m_whosTurn":5})",
    };
    for (const char* text : texts) {
        Expected<Game> game = Game::unserialize(text);
        EXPECT_FALSE(game) << text;
        EXPECT_FALSE(game.error().empty()) << text;
    }
}

TEST(GameRecord, InvalidUtf8InAnIdNeverBreaksWriting)
{
    Game game;
    // The bytes ff and fe never occur in valid UTF-8, and nlohmann's dump throws on such strings
    // with its default error handler, so serialize must not rely on that default.
    game.m_id = std::string("bad\xff\xfe");
    EXPECT_NO_THROW(game.serialize());
}
