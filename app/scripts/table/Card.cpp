/*
 * Parses card codes into a rank and a suit letter and sorts lists of codes by value or by suit.
 * sortCardCodes picks one of two comes-before tests; each compares by its own key first and breaks
 * ties with the other.
 */
#include "app/scripts/table/Card.h"

#include <algorithm>

namespace app {

namespace {

constexpr const char* JOKER_SUIT = "R";

std::optional<int> numericRank(const std::string& text)
{
    static const char* const numbers[] = { "2", "3", "4", "5", "6", "7", "8", "9", "10" };
    for (int i = 0; i < 9; ++i) {
        if (text == numbers[i])
            return i + 2;
    }
    return std::nullopt;
}

// A card with a rank comes before one without: 1 when a does, -1 when b does, 0 otherwise.
int rankOrderOfUnranked(const Card& a, const Card& b)
{
    if (a.rank() && !b.rank())
        return 1;
    if (!a.rank() && b.rank())
        return -1;
    return 0;
}

}

// The last character is the suit and everything before it the rank, so "10H" gives 10 and "H". An
// empty code leaves no rank and an empty suit.
Card::Card(const std::string& code)
{
    if (code.empty())
        return;
    m_suit = code.substr(code.size() - 1);
    m_rank = getRankFromDescription(code.substr(0, code.size() - 1));
}

std::optional<int> Card::getRankFromDescription(const std::string& text)
{
    if (text == "A")
        return 1;
    if (text == "J")
        return 11;
    if (text == "Q")
        return 12;
    if (text == "K")
        return 13;
    if (text == "R")
        return 0;
    if (text == "B")
        return -1;
    return numericRank(text);
}

// A missing rank counts as 0 here, the same as "R"; the comes-before tests sort out such cards
// before calling this.
int Card::compareRank(const Card& other) const
{
    int mine = m_rank.value_or(0);
    int theirs = other.m_rank.value_or(0);
    if (mine < theirs)
        return 1;
    return mine == theirs ? 0 : -1;
}

// Two jokers give -1 both ways, so neither comes before the other and the sort treats them as
// equal.
int Card::compareSuit(const Card& other) const
{
    if (m_suit == JOKER_SUIT)
        return -1;
    if (other.m_suit == JOKER_SUIT)
        return 1;
    if (m_suit < other.m_suit)
        return 1;
    return m_suit == other.m_suit ? 0 : -1;
}

bool comesBeforeByValue(const Card& a, const Card& b)
{
    if (!a.rank() || !b.rank())
        return rankOrderOfUnranked(a, b) == 1;
    int rank = a.compareRank(b);
    return rank == 1 || (rank == 0 && a.compareSuit(b) == 1);
}

bool comesBeforeBySuit(const Card& a, const Card& b)
{
    if (!a.rank() || !b.rank())
        return rankOrderOfUnranked(a, b) == 1;
    int suit = a.compareSuit(b);
    return suit == 1 || (suit == 0 && a.compareRank(b) == 1);
}

void sortCardCodes(std::vector<std::string>& codes, CardOrder order)
{
    auto before = order == CardOrder::SUIT ? comesBeforeBySuit : comesBeforeByValue;
    // The stable sort keeps equal cards in their given order.
    std::stable_sort(codes.begin(), codes.end(),
        [before](const std::string& a, const std::string& b) { return before(Card(a), Card(b)); });
}

}
