#include "server/game/Card.h"
#include "server/game/Deck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace server::game;

TEST(GameCards, CodesParseToRankAndSuit)
{
    struct Case {
        const char* code;
        bool valid;
        int rank;
        char suit;
    };
    const Case cases[] = {
        { "2C", true, 2, 'C' }, { "10H", true, 10, 'H' }, { "JD", true, 11, 'D' }, { "QS", true, 12, 'S' },
        { "KH", true, 13, 'H' }, { "AS", true, 14, 'S' }, { "RR", false, 0, 0 }, { "BB", false, 0, 0 },
        { "EC", false, 0, 0 }, { "1C", false, 0, 0 }, { "11C", false, 0, 0 }, { "ah", false, 0, 0 },
        { "A", false, 0, 0 }, { "", false, 0, 0 }, { "10X", false, 0, 0 }, { "010C", false, 0, 0 },
    };
    for (const Case& c : cases) {
        std::optional<Card> card = parseCard(c.code);
        ASSERT_EQ(card.has_value(), c.valid) << c.code;
        if (c.valid) {
            EXPECT_EQ(card->rank, c.rank) << c.code;
            EXPECT_EQ(card->suit, c.suit) << c.code;
            EXPECT_EQ(cardCode(*card), c.code);
        }
    }
    EXPECT_TRUE(isDealtCode("RR"));
    EXPECT_FALSE(isDealtCode("BB"));
}

TEST(GameCards, CodeListsSplitOnBarsDroppingEmptyPieces)
{
    EXPECT_EQ(splitCodes("AH|KD|"), (std::vector<std::string> { "AH", "KD" }));
    EXPECT_EQ(splitCodes("AH||KD"), (std::vector<std::string> { "AH", "KD" }));
    EXPECT_EQ(splitCodes("|2C|AH|10S"), (std::vector<std::string> { "2C", "AH", "10S" }));
    EXPECT_TRUE(splitCodes("").empty());
    EXPECT_EQ(joinCodes({ "2C", "AH", "10S" }), "2C|AH|10S");
    EXPECT_EQ(joinCodes({}), "");
}

TEST(GameDeck, HoldsEveryCardOnceAndTheJokerOnlyWhenAsked)
{
    for (bool joker : { false, true }) {
        Deck deck(12345, joker);
        std::set<std::string> unique(deck.cards().begin(), deck.cards().end());
        EXPECT_EQ(deck.size(), joker ? 53u : 52u);
        EXPECT_EQ(unique.size(), deck.size());
        EXPECT_EQ(unique.count("RR"), joker ? 1u : 0u);
        for (const std::string& code : deck.cards())
            EXPECT_TRUE(isDealtCode(code)) << code;
    }
}

TEST(GameDeck, SameSeedReplaysTheSameOrderAndOtherSeedsDiffer)
{
    EXPECT_EQ(Deck(42, true).cards(), Deck(42, true).cards());
    EXPECT_NE(Deck(42, true).cards(), Deck(43, true).cards());
    EXPECT_NE(Deck(42, false).cards(), Deck::ordered(false));
    // Pinned so a change of generator or shuffle, which would break stored rounds, is noticed.
    const Deck deck(42, false);
    const std::vector<std::string> first(deck.cards().begin(), deck.cards().begin() + 8);
    EXPECT_EQ(first, (std::vector<std::string> { "7D", "JH", "9H", "KS", "QD", "6D", "3S", "5D" }));
}
