/*
 * Checks how card codes are split into rank and suit, how two cards compare, and how a hand is
 * sorted by value or by suit. The tests build on each other: parsing gives the ranks and suits,
 * the comparisons rest on these, and the sorts are held against hands written out in full. The
 * last test turns to codes without a rank and proves that both orders are fit for std::sort, whose
 * behaviour is undefined if the order is not a strict weak one.
 */
#include "app/scripts/table/Card.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using app::Card;
using app::CardOrder;

namespace {

// Takes the hand by value because sortCardCodes sorts in place; the caller's hand stays as dealt
// and can be sorted again in the other order.
std::vector<std::string> sorted(std::vector<std::string> codes, CardOrder order)
{
    app::sortCardCodes(codes, order);
    return codes;
}

std::vector<std::string> fullDeckWithJoker()
{
    std::vector<std::string> deck;
    for (const char* rank : { "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K" }) {
        for (const char* suit : { "C", "D", "H", "S" })
            deck.push_back(std::string(rank) + suit);
    }
    deck.push_back("RR");
    return deck;
}

}

TEST(CardCode, ParsesRankAndSuit)
{
    struct Case {
        const char* code;
        std::optional<int> rank;
        const char* suit;
    };
    // The suit is the last character even where no rank can be read, so "EC" still has suit C.
    // Jokers do have ranks, 0 for "RR" and -1 for "BB", which is different from having none.
    const Case cases[] = {
        { "10H", 10, "H" }, { "2H", 2, "H" }, { "AS", 1, "S" }, { "JC", 11, "C" }, { "QD", 12, "D" },
        { "KS", 13, "S" }, { "RR", 0, "R" }, { "BB", -1, "B" }, { "EC", std::nullopt, "C" },
        { "1C", std::nullopt, "C" }, { "11H", std::nullopt, "H" }, { "S", std::nullopt, "S" },
        { "", std::nullopt, "" },
    };
    for (const auto& c : cases) {
        Card card(c.code);
        EXPECT_EQ(card.rank(), c.rank) << c.code;
        EXPECT_EQ(card.suit(), c.suit) << c.code;
    }
}

TEST(CardCode, ComparesRankAndSuitInTheTablesSense)
{
    // The sign is the reverse of strcmp's: 1 means that this card comes before the other, so the
    // ace gives 1 against the 2, and the king gives -1 against the queen.
    EXPECT_EQ(Card("2C").compareRank(Card("2S")), 0);
    EXPECT_EQ(Card("AC").compareRank(Card("2C")), 1);
    EXPECT_EQ(Card("KC").compareRank(Card("QC")), -1);
    EXPECT_EQ(Card("2C").compareSuit(Card("2S")), 1);
    EXPECT_EQ(Card("2S").compareSuit(Card("2C")), -1);
    EXPECT_EQ(Card("5H").compareSuit(Card("9H")), 0);
    EXPECT_EQ(Card("RR").compareSuit(Card("AC")), -1);
    EXPECT_EQ(Card("AC").compareSuit(Card("RR")), 1);
    // A joker gives -1 even against itself, so this result alone cannot tell that two jokers are
    // equal.
    EXPECT_EQ(Card("RR").compareSuit(Card("RR")), -1);
}

TEST(CardCode, BothOrdersOnTheDealtExample)
{
    std::vector<std::string> dealt { "KS", "RR", "AD", "10C", "AC" };
    // By value the joker leads, because its rank 0 is below the ace's 1, and equal ranks follow
    // the suits C, D, H, S. By suit the joker goes last.
    EXPECT_EQ(sorted(dealt, CardOrder::VALUE), (std::vector<std::string> { "RR", "AC", "AD", "10C", "KS" }));
    EXPECT_EQ(sorted(dealt, CardOrder::SUIT), (std::vector<std::string> { "AC", "10C", "AD", "KS", "RR" }));
    EXPECT_EQ(sorted({ "5S", "5H", "5D", "5C" }, CardOrder::VALUE),
        (std::vector<std::string> { "5C", "5D", "5H", "5S" }));
    EXPECT_EQ(sorted({ "2S", "AS" }, CardOrder::VALUE), (std::vector<std::string> { "AS", "2S" }));
    EXPECT_EQ(sorted({ "2S", "AS" }, CardOrder::SUIT), (std::vector<std::string> { "AS", "2S" }));
}

TEST(CardCode, ShuffledDeckSortsIntoEitherOrder)
{
    std::vector<std::string> byValue { "RR" };
    for (const char* rank : { "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K" }) {
        for (const char* suit : { "C", "D", "H", "S" })
            byValue.push_back(std::string(rank) + suit);
    }
    std::vector<std::string> bySuit;
    for (const char* suit : { "C", "D", "H", "S" }) {
        for (const char* rank : { "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K" })
            bySuit.push_back(std::string(rank) + suit);
    }
    bySuit.push_back("RR");

    // The fixed seed makes a failing shuffle repeatable with the same standard library. The
    // generator is shared by the rounds, so each one goes on from where the last stopped.
    std::mt19937 random(20240611);
    for (int round = 0; round < 20; ++round) {
        auto deck = fullDeckWithJoker();
        std::shuffle(deck.begin(), deck.end(), random);
        EXPECT_EQ(sorted(deck, CardOrder::VALUE), byValue);
        EXPECT_EQ(sorted(deck, CardOrder::SUIT), bySuit);
    }
}

TEST(CardCode, CodesWithoutRankComeLastAndKeepTheOrderStrict)
{
    std::vector<std::string> codes { "EC", "KS", "RR", "XX", "AD", "BB", "", "10C", "RR", "ZZZ" };
    for (auto order : { CardOrder::VALUE, CardOrder::SUIT }) {
        auto result = sorted(codes, order);
        // Four of the ten codes have no rank. Their order among themselves is left open, so the
        // tail is sorted as plain text before it is compared.
        std::vector<std::string> tail(result.end() - 4, result.end());
        std::sort(tail.begin(), tail.end());
        EXPECT_EQ(tail, (std::vector<std::string> { "", "EC", "XX", "ZZZ" }));
    }

    // A strict weak order: irreflexive, asymmetric, transitive, with transitive incomparability.
    for (auto before : { app::comesBeforeByValue, app::comesBeforeBySuit }) {
        for (const auto& a : codes) {
            EXPECT_FALSE(before(Card(a), Card(a))) << a;
            for (const auto& b : codes) {
                EXPECT_FALSE(before(Card(a), Card(b)) && before(Card(b), Card(a))) << a << " " << b;
                for (const auto& c : codes) {
                    if (before(Card(a), Card(b)) && before(Card(b), Card(c))) {
                        EXPECT_TRUE(before(Card(a), Card(c))) << a << " " << b << " " << c;
                    }
                    // Two codes count as equal when neither comes before the other. The sort needs
                    // this to carry over: if a equals b and b equals c, then a must equal c.
                    bool abEqual = !before(Card(a), Card(b)) && !before(Card(b), Card(a));
                    bool bcEqual = !before(Card(b), Card(c)) && !before(Card(c), Card(b));
                    bool acEqual = !before(Card(a), Card(c)) && !before(Card(c), Card(a));
                    if (abEqual && bcEqual) {
                        EXPECT_TRUE(acEqual) << a << " " << b << " " << c;
                    }
                }
            }
        }
    }
}
