/*
 * Checks a player's hand: three rows of card codes, the dealt cards, a discard and the joker's
 * data. Rows are filled from text with "|" between codes or card by card, and a whole hand is read
 * from JSON together with two flags for the deal mode. Those flags turn the received card numbers
 * into turn numbers, while the received ones are kept beside them. The tests compare the
 * serialized form as parsed JSON, and show when a joker counts as present and how its value
 * replaces it.
 */
#include "records/TarrowindHand.h"

#include <gtest/gtest.h>

using records::TarrowindHand;
using Json = nlohmann::json;
using Codes = std::vector<std::string>;

namespace {

// Parsed again so that comparisons do not depend on the order in which keys are written.
Json written(const TarrowindHand& hand)
{
    return Json::parse(hand.serialize(records::HandForm::TURN));
}

// The flags default to a plain deal. A failed read is recorded but does not end the test, since a
// function returning a value cannot use ASSERT.
TarrowindHand readHand(const Json& object, bool fantasy = false, bool pineapple = false)
{
    TarrowindHand hand;
    EXPECT_TRUE(hand.unserialize(object.dump(), fantasy, pineapple));
    return hand;
}

}

TEST(HandRecord, SetHandSplitsOnSeparatorsAndDropsEmptyPieces)
{
    struct Case {
        std::optional<std::string> text;
        Codes cards;
        const char* joined;
    };
    // Empty pieces vanish at the start, in the middle and at the end, so the joined text can be
    // shorter than the input. The last case offers sixteen codes and keeps fourteen.
    const Case cases[] = {
        { "AH|KD|", { "AH", "KD" }, "AH|KD" },
        { "", {}, "" },
        { std::nullopt, {}, "" },
        { "2C|AH|10S", { "2C", "AH", "10S" }, "2C|AH|10S" },
        { "AH||KD", { "AH", "KD" }, "AH|KD" },
        { "|AH", { "AH" }, "AH" },
        // Pieces after the fourteenth are not read.
        { "2C|3C|4C|5C|6C|7C|8C|9C|10C|JC|QC|KC|AC|2D|3D|4D",
            { "2C", "3C", "4C", "5C", "6C", "7C", "8C", "9C", "10C", "JC", "QC", "KC", "AC", "2D" },
            "2C|3C|4C|5C|6C|7C|8C|9C|10C|JC|QC|KC|AC|2D" },
    };
    for (const auto& c : cases) {
        TarrowindHand hand;
        // The card placed beforehand shows that setHand replaces the row instead of adding to it,
        // and that missing text empties it.
        hand.addCard("QS", TarrowindHand::MIDDLE);
        hand.setHand(TarrowindHand::MIDDLE, c.text);
        EXPECT_EQ(hand.getMiddleHand(), c.cards) << c.text.value_or("(none)");
        EXPECT_EQ(hand.toString(TarrowindHand::MIDDLE), c.joined);
    }
}

TEST(HandRecord, AddCardAndGetHandByType)
{
    TarrowindHand hand;
    EXPECT_EQ(hand.toString(TarrowindHand::SHORT), "");
    hand.addCard("AH", TarrowindHand::SHORT);
    EXPECT_EQ(hand.toString(TarrowindHand::SHORT), "AH");
    hand.addCard("KD", TarrowindHand::SHORT);
    EXPECT_EQ(hand.toString(TarrowindHand::SHORT), "AH|KD");
    hand.addCard("9C", TarrowindHand::LONG);
    hand.addCard("2C", TarrowindHand::PLAYABLE);
    // Neither 7 nor -1 names a place for a card, so both cards are dropped without an error.
    hand.addCard("3C", 7);
    hand.addCard("4C", -1);
    hand.addCard("5C", TarrowindHand::DISCARD);
    hand.addCard("6C", TarrowindHand::DISCARD);

    // There is room for one discard: the second replaces the first.
    EXPECT_EQ(hand.discard(), "6C");
    EXPECT_EQ(hand.getNumberOfPlayableCards(), 1);
    // Comparing addresses shows that the caller gets the hand's own row and not a copy.
    EXPECT_EQ(hand.getHand(TarrowindHand::LONG), &hand.getLongHand());
    EXPECT_EQ(*hand.getHand(TarrowindHand::LONG), Codes { "9C" });
    // Dealt cards and the discard are not rows, so callers must expect a null pointer for these
    // types.
    EXPECT_EQ(hand.getHand(TarrowindHand::PLAYABLE), nullptr);
    EXPECT_EQ(hand.getHand(TarrowindHand::DISCARD), nullptr);
    // AH, KD and 9C are counted; the dealt card, the discards and the dropped cards are not.
    EXPECT_EQ(hand.checkJokers().count, 3);
}

TEST(HandRecord, NewHandSerializesRowsAndJokerDefaultsOnly)
{
    TarrowindHand hand;
    hand.addCard("2C", TarrowindHand::PLAYABLE);
    // A new hand writes -1 for both joker positions. A hand that was read writes them only if they
    // were received, as the bare hand in the next test shows.
    EXPECT_EQ(written(hand),
        Json::parse(R"({"m_shortHand":"","m_middleHand":"","m_longHand":"","m_jokerPlacement":-1,
            "m_jokerWhichHand":-1})"));
}

TEST(HandRecord, RoundTripKeepsWhatTheAppCarriesBackAndDropsDealtCards)
{
    Json received = {
        { "m_shortHand", "AH|KD" },
        { "m_middleHand", "2C|RR|5D" },
        { "m_longHand", "" },
        { "m_playableCards", "9S|9D|QH" },
        { "m_cardOrders", { { "AH", 1 }, { "KD", 2 }, { "2C", 3 }, { "RR", 4 }, { "5D", 5 }, { "9S", 6 } } },
        { "m_jokerPlacement", 4 },
        { "m_jokerWhichHand", 1 },
        { "m_jokerValue", "AH" },
        { "m_discard", "3S" },
    };
    auto hand = readHand(received);
    EXPECT_EQ(hand.getPlayableCards(), (Codes { "9S", "9D", "QH" }));
    EXPECT_EQ(hand.getNumberOfPlayableCards(), 3);
    ASSERT_TRUE(hand.cardOrder());
    // Number 6 is the first card after the opening five, so it belongs to turn 2.
    EXPECT_EQ(hand.cardOrder()->at("9S"), 2);

    // What goes back is the received object without the dealt cards and the card numbers, with the
    // joker fields and the discard intact.
    Json expected = received;
    expected.erase("m_playableCards");
    expected.erase("m_cardOrders");
    EXPECT_EQ(written(hand), expected);

    auto bare = readHand({ { "m_shortHand", "AH" } });
    EXPECT_EQ(written(bare), Json::parse(R"({"m_shortHand":"AH","m_middleHand":"","m_longHand":""})"));
    EXPECT_FALSE(bare.cardOrder());
    EXPECT_TRUE(bare.originalCardOrder().empty());
    // A field that was not received reads as no value, which is different from the -1 of a new
    // hand.
    EXPECT_FALSE(bare.jokerPlacement());
    EXPECT_FALSE(bare.jokerWhichHand());
}

TEST(HandRecord, TurnNumbersFollowTheDealMode)
{
    struct Case {
        bool fantasy;
        bool pineapple;
        long long received;
        long long turn;
    };
    // In a plain deal numbers up to 5 are turn 1 and later ones are the number minus 4, so 13
    // gives 9. Pineapple deals three per later turn: 6 to 8 give 2, and 15 to 17 give 5. Number 18
    // lies past the last such turn and is returned unchanged. Fantasy gives 1 and takes precedence
    // over pineapple.
    const Case cases[] = {
        { false, false, 1, 1 }, { false, false, 5, 1 }, { false, false, 6, 2 }, { false, false, 13, 9 },
        { false, true, 5, 1 }, { false, true, 6, 2 }, { false, true, 8, 2 }, { false, true, 9, 3 },
        { false, true, 11, 3 }, { false, true, 12, 4 }, { false, true, 14, 4 }, { false, true, 15, 5 },
        { false, true, 17, 5 }, { false, true, 18, 18 },
        { true, false, 13, 1 }, { true, true, 9, 1 }, { true, true, 14, 1 },
    };
    for (const auto& c : cases) {
        auto hand = readHand({ { "m_cardOrders", { { "7H", c.received } } } }, c.fantasy, c.pineapple);
        ASSERT_TRUE(hand.cardOrder());
        EXPECT_EQ(hand.cardOrder()->at("7H"), c.turn)
            << c.received << (c.fantasy ? " fantasy" : "") << (c.pineapple ? " pineapple" : "");
        EXPECT_EQ(hand.originalCardOrder().at("7H"), c.received);
    }
}

TEST(HandRecord, JokerIsFoundOnlyOnACompleteBoardAndReplacedInItsRow)
{
    TarrowindHand hand;
    hand.setHand(TarrowindHand::SHORT, "AS|KS|QS");
    hand.setHand(TarrowindHand::MIDDLE, "2C|RR|5D");
    hand.setHand(TarrowindHand::LONG, "2H|3H|4H|5H");
    // 3 + 3 + 4 cards. The joker's row is already reported here, but hasJoker stays false until
    // the board holds 3 + 5 + 5 = 13.
    EXPECT_EQ(hand.checkJokers().count, 10);
    EXPECT_EQ(hand.checkJokers().location, TarrowindHand::MIDDLE);
    EXPECT_FALSE(hand.hasJoker());
    hand.addCard("6H", TarrowindHand::LONG);
    hand.addCard("7D", TarrowindHand::MIDDLE);
    EXPECT_FALSE(hand.hasJoker()) << "12 cards";
    hand.addCard("8D", TarrowindHand::MIDDLE);
    EXPECT_TRUE(hand.hasJoker());

    hand.setJokerValue("AH");
    // RR is taken out and its value goes to the end of the row, not to the joker's old place. The
    // other rows must stay untouched.
    EXPECT_EQ(hand.toString(TarrowindHand::MIDDLE), "2C|5D|7D|8D|AH");
    EXPECT_EQ(hand.jokerValue(), "AH");
    EXPECT_EQ(hand.jokerWhichHand(), TarrowindHand::MIDDLE);
    EXPECT_EQ(hand.toString(TarrowindHand::SHORT), "AS|KS|QS");
    EXPECT_EQ(hand.toString(TarrowindHand::LONG), "2H|3H|4H|5H|6H");
    // The board still has thirteen cards, but RR is no longer among them.
    EXPECT_FALSE(hand.hasJoker());

    TarrowindHand noJoker;
    noJoker.setHand(TarrowindHand::MIDDLE, "2C|5D");
    noJoker.setJokerValue("AH");
    EXPECT_EQ(noJoker.toString(TarrowindHand::MIDDLE), "2C|5D");
    // With no joker in the rows the value is not stored either, so the hand does not claim a
    // replacement that never happened.
    EXPECT_FALSE(noJoker.jokerValue());
    EXPECT_EQ(noJoker.jokerWhichHand(), -1);

    TarrowindHand full;
    full.setHand(TarrowindHand::SHORT, "AS|KS|QS");
    full.setHand(TarrowindHand::MIDDLE, "2C|3C|4C|5C|6C");
    full.setHand(TarrowindHand::LONG, "2H|3H|4H|5H|6H");
    EXPECT_EQ(full.checkJokers().count, 13);
    // A complete board is not enough by itself; one of its cards must be the joker.
    EXPECT_FALSE(full.hasJoker());
}

TEST(HandRecord, BadTextsReadAsEmptyWithoutCrashing)
{
    // Valid JSON that is not an object, such as null or an array, fails in the same way as broken
    // text.
    const char* notObjects[] = { "", "not json", "[1,2]", "\"text\"", "{\"m_shortHand\":", "null" };
    for (const char* text : notObjects) {
        TarrowindHand hand;
        EXPECT_FALSE(hand.unserialize(text, false, false)) << text;
        EXPECT_TRUE(hand.getShortHand().empty());
        EXPECT_FALSE(hand.cardOrder());
        // The failed read also clears the -1 joker defaults of the new hand, so just the rows are
        // written.
        EXPECT_EQ(written(hand), Json::parse(R"({"m_shortHand":"","m_middleHand":"","m_longHand":""})"));
    }

    // Reading succeeds because the text is an object; each field of the wrong type is skipped
    // without spoiling its neighbours.
    auto odd = readHand({
        { "m_shortHand", 5 },
        { "m_middleHand", "AH|KD|QC|JS|10H|9H|ZZ" },
        { "m_longHand", { "AH" } },
        { "m_playableCards", nullptr },
        { "m_cardOrders", { { "AH", "one" }, { "KD", 2.5 }, { "QC", 7.0 }, { "JS", nullptr } } },
        { "m_jokerPlacement", "4" },
        { "m_jokerValue", 12 },
        { "m_discard", false },
    });
    EXPECT_TRUE(odd.getShortHand().empty());
    EXPECT_EQ(odd.getMiddleHand().size(), 7u) << "the hand neither enforces row sizes nor checks codes";
    EXPECT_TRUE(odd.getLongHand().empty());
    ASSERT_TRUE(odd.cardOrder());
    // 7.0 counts as the whole number 7 and becomes turn 7 - 4 = 3. Text, fractions and null leave
    // no entry.
    EXPECT_EQ(*odd.cardOrder(), (TarrowindHand::CardOrderMap { { "QC", 3 } }));
    EXPECT_EQ(written(odd),
        Json::parse(R"({"m_shortHand":"","m_middleHand":"AH|KD|QC|JS|10H|9H|ZZ","m_longHand":""})"));
}
