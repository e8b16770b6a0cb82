/*
 * Checks how a game record from the server is read from JSON text, queried and written back. The
 * record nests text in text: totals and fantasy flags are strings holding objects, and each
 * player's hand is a string inside an object. Reading also takes the rules, because the turn
 * numbers of the cards in a hand depend on the pineapple switch and on the fantasy flag of the
 * round before. The tests then ask for turns, opponents and winners, or change a hand through its
 * pointer and serialize the game again.
 */
#include "records/Game.h"

#include <gtest/gtest.h>

using app::Game;
using app::TarrowindHand;
using Json = nlohmann::json;

namespace {

const Json PINEAPPLE_RULES = { { "m_pineapple", true } };
const Json PLAIN_RULES = { { "m_pineapple", false } };

// A hand travels as JSON text inside the record, so the object is dumped first instead of being
// nested directly.
std::string handText(const Json& hand)
{
    return hand.dump();
}

// A record as the server sends it during round 7: b is in fantasy land, a is not.
Json serverRecord()
{
    // Flags are looked up under the round number minus one. In round 7 the key "6" decides, so the
    // true that a has under "5" must have no effect, while b's true under "6" counts.
    return {
        { "m_id", "1718000000a" },
        { "m_players", { "a", "b" } },
        { "m_whoStartsRound", "b" },
        { "m_whosTurn", "a" },
        { "m_round", 7 },
        { "m_currentTotalScore", R"({"a":12,"b":-12})" },
        { "m_fantasyLand", R"({"a":{"5":true,"6":false},"b":{"6":true}})" },
        { "m_turns", 3 },
        { "m_gameState", "" },
        { "m_playerHands",
            {
                { "a",
                    handText({ { "m_shortHand", "AH" }, { "m_middleHand", "" }, { "m_longHand", "" },
                        { "m_playableCards", "9S|9D|QH" }, { "m_jokerPlacement", -1 },
                        { "m_cardOrders", { { "AH", 1 }, { "9S", 6 }, { "9D", 7 }, { "QH", 8 } } } }) },
                { "b",
                    handText({ { "m_shortHand", "KS" }, { "m_middleHand", "" }, { "m_longHand", "" },
                        { "m_cardOrders", { { "KS", 9 } } } }) },
            } },
    };
}

// Uses EXPECT because an ASSERT returns without a value and so cannot stand in a function that
// returns one. After a failed read the test therefore goes on with whatever the game holds.
Game readGame(const Json& record, const Json& rules = PINEAPPLE_RULES)
{
    Game game;
    EXPECT_TRUE(game.unserialize(record.dump(), rules));
    return game;
}

}

TEST(GameRecord, NewRecordHoldsOnlyTheTurnCounter)
{
    Game game;
    // A new record writes its counter as 0, whereas a record that was read without m_turns leaves
    // the key out.
    EXPECT_EQ(Json::parse(game.serialize()), Json::parse(R"({"m_turns":0})"));
    EXPECT_FALSE(game.whoseTurn());
    EXPECT_FALSE(game.getRound());
    EXPECT_FALSE(game.getOtherPlayer("a"));
    // An unset turn must not be taken as equal to an empty player name.
    EXPECT_FALSE(game.isItMyTurn(""));
}

TEST(GameRecord, ReadAndWrittenBackKeepsItsMeaningWithNestedTextsStillTexts)
{
    auto received = serverRecord();
    received["m_quit"] = false;
    auto game = readGame(received);
    auto written = Json::parse(game.serialize());

    ASSERT_TRUE(written["m_currentTotalScore"].is_string());
    ASSERT_TRUE(written["m_fantasyLand"].is_string());
    ASSERT_TRUE(written["m_playerHands"].is_object());
    // Both sides are parsed before comparing, so key order and spacing inside the nested text do
    // not matter.
    EXPECT_EQ(Json::parse(written["m_currentTotalScore"].get<std::string>()),
        Json::parse(received["m_currentTotalScore"].get<std::string>()));
    EXPECT_EQ(Json::parse(written["m_fantasyLand"].get<std::string>()),
        Json::parse(received["m_fantasyLand"].get<std::string>()));

    for (const char* player : { "a", "b" }) {
        ASSERT_TRUE(written["m_playerHands"][player].is_string()) << player;
        auto hand = Json::parse(written["m_playerHands"][player].get<std::string>());
        auto sent = Json::parse(received["m_playerHands"][player].get<std::string>());
        // Dealt cards and card numbers are read but not sent back, so they are removed from the
        // expected hand.
        sent.erase("m_playableCards");
        sent.erase("m_cardOrders");
        EXPECT_EQ(hand, sent) << player;
    }

    for (const char* key : { "m_id", "m_players", "m_whoStartsRound", "m_whosTurn", "m_round", "m_turns",
             "m_gameState", "m_quit" })
        EXPECT_EQ(written[key], received[key]) << key;
    EXPECT_FALSE(written.contains("m_winner"));
    // The eight keys compared above and the three nested ones make eleven, the size of the
    // received record, so nothing was added.
    EXPECT_EQ(written.size(), received.size());
    // A whole number kept as floating point would be written like 7.0, which this search would
    // find.
    EXPECT_EQ(game.serialize().find(".0"), std::string::npos);
}

TEST(GameRecord, AbsentKeysStayAbsentAndEmptyMapsStayObjects)
{
    auto game = readGame({ { "m_players", { "a", "b" } }, { "m_currentTotalScore", "{}" },
        { "m_playerHands", Json::object() } });
    // The exact text can be compared because the JSON library sorts object keys by default. Totals
    // without entries become the text "{}", while the hands stay a real object.
    EXPECT_EQ(game.serialize(), R"({"m_currentTotalScore":"{}","m_playerHands":{},"m_players":["a","b"]})");
}

TEST(GameRecord, WholeNumbersAreWrittenWithoutFraction)
{
    auto game = readGame({ { "m_round", 3.0 }, { "m_turns", 4.0 }, { "m_currentTotalScore", R"({"a":5.0})" } });
    // The rule holds inside nested text too: the total 5.0 comes back as 5.
    EXPECT_EQ(game.serialize(), R"({"m_currentTotalScore":"{\"a\":5}","m_round":3,"m_turns":4})");
}

TEST(GameRecord, HandsTakeTheFantasyFlagOfThePreviousRoundAndThePineappleSwitch)
{
    auto game = readGame(serverRecord());
    const TarrowindHand* a = game.getPlayerHand("a");
    const TarrowindHand* b = game.getPlayerHand("b");
    ASSERT_TRUE(a && b);
    // Under pineapple the first five cards are turn 1 and each later turn takes three, so the
    // received numbers 6, 7 and 8 are turn 2. In fantasy land the turn is 1 whatever the number,
    // which is why KS with 9 gives 1 below.
    EXPECT_EQ(a->cardOrder()->at("9S"), 2) << "pineapple numbering, no fantasy under \"6\"";
    EXPECT_EQ(a->cardOrder()->at("QH"), 2);
    EXPECT_EQ(b->cardOrder()->at("KS"), 1) << "fantasy under \"6\"";
    // The received number stays available next to the turn derived from it.
    EXPECT_EQ(b->originalCardOrder().at("KS"), 9);
    EXPECT_EQ(game.getPlayerHand("c"), nullptr);
    EXPECT_EQ(game.getHandPlayers(), (std::vector<std::string> { "a", "b" }));

    auto plain = readGame(serverRecord(), PLAIN_RULES);
    // Without pineapple one card follows per turn after the first five, so number 8 becomes 8 - 4
    // = 4.
    EXPECT_EQ(plain.getPlayerHand("a")->cardOrder()->at("QH"), 4);

    auto roundOne = serverRecord();
    // The round may also arrive as text; it must still be turned into a number for the flag
    // lookup.
    roundOne["m_round"] = "1";
    roundOne["m_fantasyLand"] = R"({"a":{"0":true}})";
    auto first = readGame(roundOne);
    EXPECT_EQ(first.getRound(), 1);
    EXPECT_EQ(first.getPlayerHand("a")->cardOrder()->at("QH"), 1) << "round 1 looks under \"0\"";
}

TEST(GameRecord, FantasyFlagsAreOnOnlyForTrueOneOrTrueText)
{
    struct Case {
        Json flag;
        bool on;
    };
    // The number 1 switches the flag on but the text "1" does not, and other numbers, such as 2,
    // are off. Among texts here, "true" alone counts.
    const Case cases[] = {
        { true, true }, { 1, true }, { "true", true }, { false, false }, { 0, false }, { "false", false },
        { "1", false }, { 2, false }, { Json::object(), false }, { nullptr, false },
    };
    for (const auto& c : cases) {
        auto record = serverRecord();
        record["m_fantasyLand"] = Json { { "a", { { "6", c.flag } } } }.dump();
        auto game = readGame(record);
        // QH was received as 8, which is turn 2 under pineapple, so a turn of 1 can come from
        // nothing but the fantasy flag.
        EXPECT_EQ(game.getPlayerHand("a")->cardOrder()->at("QH") == 1, c.on) << c.flag.dump();
    }
    auto noFlags = serverRecord();
    noFlags.erase("m_fantasyLand");
    // Number 9 opens the third pineapple turn, which covers 9 to 11.
    EXPECT_EQ(readGame(noFlags).getPlayerHand("b")->cardOrder()->at("KS"), 3) << "pineapple, not fantasy";
}

TEST(GameRecord, WhoseTurnFollowsTheState)
{
    struct Case {
        std::optional<std::string> state;
        std::optional<std::string> turn;
        std::optional<std::string> whoseTurn;
        bool aToPlay;
    };
    // A state that is not empty takes the place of the player's name, so nobody is to play even if
    // a turn is still set. An empty state behaves like an absent one.
    const Case cases[] = {
        { std::nullopt, "a", "a", true },
        { "", "a", "a", true },
        { "roundDone", "a", "roundDone", false },
        { "gameDone", "b", "gameDone", false },
        { std::nullopt, std::nullopt, std::nullopt, false },
    };
    for (const auto& c : cases) {
        Json record = { { "m_players", { "a", "b" } } };
        // The keys are added just when the case has a value, which keeps absent apart from empty.
        if (c.state)
            record["m_gameState"] = *c.state;
        if (c.turn)
            record["m_whosTurn"] = *c.turn;
        auto game = readGame(record);
        EXPECT_EQ(game.whoseTurn(), c.whoseTurn) << record.dump();
        EXPECT_EQ(game.isItMyTurn("a"), c.aToPlay) << record.dump();
        // This covers the gameDone case too, where m_whosTurn still names b.
        EXPECT_FALSE(game.isItMyTurn("b")) << record.dump();
    }
}

TEST(GameRecord, OtherPlayerAndWinning)
{
    auto game = readGame(serverRecord());
    EXPECT_EQ(game.getOtherPlayer("a"), "b");
    EXPECT_EQ(game.getOtherPlayer("b"), "a");
    // A name outside the list gets the second player, not the first one that differs from it.
    EXPECT_EQ(game.getOtherPlayer("stranger"), "b");
    // Two equal names leave nobody else to return, and the result is empty rather than the same
    // player.
    EXPECT_EQ(readGame({ { "m_players", { "a", "a" } } }).getOtherPlayer("a"), std::nullopt);

    struct Case {
        const char* totals;
        bool aWins;
        bool bWins;
    };
    // Winning needs a strictly higher total, and negative totals compare as usual: -3 beats -8. If
    // one total is missing or is text, neither player is winning.
    const Case cases[] = {
        { R"({"a":12,"b":5})", true, false },
        { R"({"a":5,"b":5})", false, false },
        { R"({"a":-3,"b":-8})", true, false },
        { R"({"a":12})", false, false },
        { R"({"a":"12","b":5})", false, false },
    };
    for (const auto& c : cases) {
        auto record = serverRecord();
        record["m_currentTotalScore"] = c.totals;
        auto scored = readGame(record);
        EXPECT_EQ(scored.isWinning("a"), c.aWins) << c.totals;
        EXPECT_EQ(scored.isWinning("b"), c.bWins) << c.totals;
    }
}

TEST(GameRecord, PlayersOwnHandChangesGoBackInsideTheRecord)
{
    auto game = readGame(serverRecord());
    // The pointer leads to the hand inside the game, not to a copy, so cards added through it
    // appear in the next serialize.
    auto* mine = game.getPlayerHand("a");
    mine->addCard("9S", TarrowindHand::MIDDLE);
    mine->addCard("9D", TarrowindHand::MIDDLE);
    mine->addCard("QH", TarrowindHand::DISCARD);
    auto written = Json::parse(game.serialize());
    auto hand = Json::parse(written["m_playerHands"]["a"].get<std::string>());
    EXPECT_EQ(hand["m_middleHand"], "9S|9D");
    EXPECT_EQ(hand["m_discard"], "QH");
}

TEST(GameRecord, BadTextsReadWithoutCrashing)
{
    for (const char* text : { "", "nonsense", "[]", "42", "{\"m_round\":" }) {
        Game game;
        EXPECT_FALSE(game.unserialize(text, PLAIN_RULES)) << text;
        // A failed read also clears the counter a new record starts with, hence "{}" and not
        // m_turns with 0.
        EXPECT_EQ(game.serialize(), "{}") << text;
    }

    Game game;
    // The outer text is an object, so reading succeeds and the unusable fields are dropped one by
    // one. A single entry that is not text, the 7, costs the whole player list, and totals given
    // as an object instead of text are ignored.
    EXPECT_TRUE(game.unserialize(Json {
        { "m_players", { "a", 7 } },
        { "m_round", Json::array() },
        { "m_currentTotalScore", { { "a", 1 } } },
        { "m_fantasyLand", "not json" },
        { "m_whosTurn", 5 },
        { "m_playerHands", { { "a", "garbage" }, { "b", 12 } } },
    }.dump(), Json("rules that are not an object")));
    EXPECT_FALSE(game.getPlayers());
    EXPECT_FALSE(game.getRound());
    EXPECT_FALSE(game.whoseTurn());
    EXPECT_FALSE(game.getTotalScore("a"));
    // Unreadable hand text still gives the player an empty hand, so the player stays listed in the
    // record.
    ASSERT_TRUE(game.getPlayerHand("a"));
    EXPECT_TRUE(game.getPlayerHand("b")->getShortHand().empty());
    EXPECT_EQ(Json::parse(game.serialize()),
        Json::parse(R"({"m_playerHands":{"a":"{\"m_longHand\":\"\",\"m_middleHand\":\"\",\"m_shortHand\":\"\"}",
            "b":"{\"m_longHand\":\"\",\"m_middleHand\":\"\",\"m_shortHand\":\"\"}"}})"));

    auto huge = serverRecord();
    // The previous round's key needs the round minus one, which cannot be represented for the
    // lowest value. Reading must get past that and keep the round as it came.
    huge["m_round"] = std::numeric_limits<long long>::min();
    EXPECT_EQ(readGame(huge).getRound(), std::numeric_limits<long long>::min());
}
