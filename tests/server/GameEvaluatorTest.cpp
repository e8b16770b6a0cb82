#include "GameTestSupport.h"

#include "server/game/Deck.h"
#include "server/game/Evaluator.h"
#include "server/game/HandTables.h"

#include <gtest/gtest.h>

using namespace server::game;
using gametest::row;

TEST(GameEvaluator, FiveCardCategories)
{
    struct Case {
        const char* cards;
        Category category;
    };
    const Case cases[] = {
        { "AS|KD|9H|7C|3S", Category::HIGH_CARD },
        { "AS|AD|9H|7C|3S", Category::PAIR },
        { "AS|AD|9H|9C|3S", Category::TWO_PAIR },
        { "9S|9D|9H|7C|3S", Category::TRIPS },
        { "AS|2D|3H|4C|5S", Category::STRAIGHT },
        { "10S|JD|QH|KC|AS", Category::STRAIGHT },
        { "QS|KD|AH|2C|3S", Category::HIGH_CARD },
        { "2H|7H|9H|JH|KH", Category::FLUSH },
        { "9S|9D|9H|7C|7S", Category::FULL_HOUSE },
        { "9S|9D|9H|9C|7S", Category::QUADS },
        { "AH|2H|3H|4H|5H", Category::STRAIGHT_FLUSH },
        { "10H|JH|QH|KH|AH", Category::STRAIGHT_FLUSH },
        { "AS|AD|AH|AC|AH", Category::FIVE_OF_A_KIND },
        { "AH|AH|KH|9H|2H", Category::FLUSH },
    };
    for (const Case& c : cases)
        EXPECT_EQ(row(c.cards).category, c.category) << c.cards;
    EXPECT_TRUE(row("10H|JH|QH|KH|AH").isRoyalFlush());
    EXPECT_FALSE(row("9H|10H|JH|QH|KH").isRoyalFlush());
}

TEST(GameEvaluator, RowPairsCompareByCategoryThenRanks)
{
    struct Case {
        const char* first;
        const char* second;
        int winner; // 1 first, -1 second, 0 tie
    };
    const Case cases[] = {
        { "AS|AD|9H|7C|3S", "KS|KD|QH|JC|9S", 1 },
        { "AS|AD|9H|7C|3S", "AH|AC|9D|7S|2S", 1 },   // last kicker
        { "AS|AD|9H|7C|3S", "AH|AC|9D|7S|3D", 0 },   // suits never break ties
        { "9S|9D|4H|4C|AS", "9H|9C|4D|4S|KS", 1 },   // two pair kicker
        { "9S|9D|4H|4C|2S", "8H|8C|7D|7S|AS", 1 },   // higher top pair
        { "AS|2D|3H|4C|5S", "2S|3D|4H|5C|6S", -1 },  // the wheel is the lowest straight
        { "AS|2D|3H|4C|5S", "KS|KD|KH|QC|JS", 1 },   // a straight beats trips
        { "10S|JD|QH|KC|AS", "AD|2H|3S|4S|5D", 1 },
        { "2H|3H|4H|5H|7H", "10S|JD|QH|KC|AS", 1 },  // flush over straight
        { "2H|3H|4H|5H|7H", "2D|3D|4D|5D|8D", -1 },
        { "3S|3D|3H|2C|2S", "AH|KH|QH|JH|9H", 1 },   // full house over flush
        { "3S|3D|3H|2C|2S", "2H|2D|2S|AC|AS", 1 },   // full house by its trips
        { "2S|2D|2H|2C|3S", "AH|AD|AS|KC|KS", 1 },
        { "AH|2H|3H|4H|5H", "AS|AD|AH|AC|KS", 1 },   // the lowest straight flush over quads
        { "10H|JH|QH|KH|AH", "9S|10S|JS|QS|KS", 1 }, // royal flush is the top straight flush
        { "10H|JH|QH|KH|AH", "10S|JS|QS|KS|AS", 0 },
        { "2S|2D|2H|2C|2S", "10H|JH|QH|KH|AH", 1 },  // five of a kind over the royal flush
        { "3S|3D|3H|3C|3S", "2S|2D|2H|2C|2D", 1 },
        { "AS|KD|QH", "AH|KS|JD", 1 },               // top rows: high card with kickers
        { "QS|QD|2H", "QH|QC|2D", 0 },
        { "QS|QD|3H", "QH|QC|2D", 1 },
        { "2S|2D|2H", "AS|AD|KH", 1 },
        { "AS|KS|QS", "2D|2H|3C", -1 },              // no flush or straight in a top row
    };
    for (const Case& c : cases) {
        const HandValue first = row(c.first);
        const HandValue second = row(c.second);
        const int winner = first == second ? 0 : first > second ? 1 : -1;
        EXPECT_EQ(winner, c.winner) << c.first << " against " << c.second;
    }
}

TEST(GameEvaluator, MissetWhenALowerRowIsWeaker)
{
    struct Case {
        const char* top;
        const char* middle;
        const char* bottom;
        bool misset;
    };
    const Case cases[] = {
        { "2S|3D|4H", "AS|AD|9H|7C|3S", "KS|KD|KH|QC|JS", false },
        { "KS|KD|5H", "KH|KC|9H|8C|7S", "AS|AD|AH|QC|JS", false }, // top kicker lower
        { "KS|KD|QH", "KH|KC|9H|8C|7S", "AS|AD|AH|QC|JS", true },  // top kicker higher
        { "KS|KD|9H", "KH|KC|9D|8C|7S", "AS|AD|AH|QC|JS", false }, // equal as far as the top goes
        { "AS|KD|QH", "AH|KC|QD|2C|3S", "AD|AC|4H|4C|5S", false },
        { "AS|KD|QH", "AH|KC|JD|10C|3S", "AD|AC|4H|4C|5S", true },
        { "QS|QD|2H", "JS|JD|9H|7C|3S", "AS|AD|AH|QC|JS", true },
        { "2S|3D|4H", "AS|AD|9H|7C|3S", "KS|KD|8H|6C|4S", true },  // bottom under middle
        { "2S|3D|4H", "AS|AD|9H|7C|3S", "AH|AC|9D|7S|3D", false }, // equal rows are no mis-set
        { "2S|2D|2H", "3S|3D|3H|4C|5S", "AH|2H|3H|4H|5H", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isMisset(row(c.top), row(c.middle), row(c.bottom)), c.misset) << c.top << " / " << c.middle << " / " << c.bottom;
}

TEST(GameEvaluator, CountsEveryFiveCardHandOnce)
{
    // The classic distribution over all 2,598,960 hands (the royal flushes counted with straight flushes).
    std::array<long, 10> counts {};
    const std::vector<Card> deck = gametest::cards(
        "2C|3C|4C|5C|6C|7C|8C|9C|10C|JC|QC|KC|AC|2D|3D|4D|5D|6D|7D|8D|9D|10D|JD|QD|KD|AD|"
        "2H|3H|4H|5H|6H|7H|8H|9H|10H|JH|QH|KH|AH|2S|3S|4S|5S|6S|7S|8S|9S|10S|JS|QS|KS|AS");
    std::array<Card, 5> hand;
    for (int a = 0; a < 52; ++a)
        for (int b = a + 1; b < 52; ++b)
            for (int c = b + 1; c < 52; ++c)
                for (int d = c + 1; d < 52; ++d)
                    for (int e = d + 1; e < 52; ++e) {
                        hand = { deck[a], deck[b], deck[c], deck[d], deck[e] };
                        ++counts[static_cast<int>(evaluateFive(hand).category)];
                    }
    EXPECT_EQ(counts, (std::array<long, 10> { 1302540, 1098240, 123552, 54912, 10200, 5108, 3744, 624, 40, 0 }));
}

TEST(GameEvaluator, TablesKeepEveryClassOfHandApart)
{
    // 7,462 classes of five distinct cards' hands; a table that merged or split two would miscount.
    std::vector<bool> seen(HandTables::get().rankCount(), false);
    int classes = 0;
    for (CardId a = 0; a < CARD_IDS; ++a)
        for (CardId b = a + 1; b < CARD_IDS; ++b)
            for (CardId c = b + 1; c < CARD_IDS; ++c)
                for (CardId d = c + 1; d < CARD_IDS; ++d)
                    for (CardId e = d + 1; e < CARD_IDS; ++e) {
                        const HandRank rank = rankFive(a, b, c, d, e);
                        classes += seen[rank] ? 0 : 1;
                        seen[rank] = true;
                    }
    EXPECT_EQ(classes, 7462);
    // The ids and the codes name the same cards.
    EXPECT_EQ(valueOfRank(rankFive(cardId(gametest::cards("AH")[0]), cardId(10, 2), cardId(11, 2), cardId(12, 2), cardId(13, 2))),
        row("10H|JH|QH|KH|AH"));
}

TEST(GameEvaluator, ReadsCardCodesStraightIntoIds)
{
    for (const std::string& code : Deck::ordered(false))
        EXPECT_EQ(parseCardId(code), cardId(parseCard(code).value())) << code;
    for (const char* bad : { "", "A", "RR", "BB", "EC", "1C", "TC", "0S", "11C", "10X", "AHS", "ah" })
        EXPECT_FALSE(parseCardId(bad)) << bad;
}
