#include "server/game/Evaluator.h"

#include <algorithm>

namespace server::game {

namespace {

struct RankGroup {
    int count { 0 };
    int rank { 0 };
};

// Groups sorted by size, then rank, both descending: the order ties are broken in.
int groupRanks(std::span<const Card> cards, std::array<RankGroup, 5>& groups)
{
    std::array<int, ACE + 1> counts {};
    for (const Card& card : cards)
        ++counts[card.rank];
    int size = 0;
    for (int rank = ACE; rank >= 2; --rank) {
        if (counts[rank] > 0 && size < 5)
            groups[size++] = RankGroup { counts[rank], rank };
    }
    std::stable_sort(groups.begin(), groups.begin() + size,
        [](const RankGroup& a, const RankGroup& b) { return a.count > b.count; });
    return size;
}

Category categoryOfGroups(const std::array<RankGroup, 5>& groups, int size)
{
    if (size == 0)
        return Category::HIGH_CARD;
    const int first = groups[0].count;
    const int second = size > 1 ? groups[1].count : 0;
    if (first >= 5)
        return Category::FIVE_OF_A_KIND;
    if (first == 4)
        return Category::QUADS;
    if (first == 3)
        return second >= 2 ? Category::FULL_HOUSE : Category::TRIPS;
    if (first == 2)
        return second == 2 ? Category::TWO_PAIR : Category::PAIR;
    return Category::HIGH_CARD;
}

// The top rank of a straight among five distinct ranks, or 0.
int straightTop(const std::array<RankGroup, 5>& groups, int size)
{
    if (size != 5)
        return 0;
    if (groups[0].rank - groups[4].rank == 4)
        return groups[0].rank;
    if (groups[0].rank == ACE && groups[1].rank == 5)
        return 5;
    return 0;
}

bool isFlush(std::span<const Card, 5> cards)
{
    return std::all_of(cards.begin(), cards.end(), [&](const Card& card) { return card.suit == cards[0].suit; });
}

}

std::uint32_t HandValue::key() const
{
    std::uint32_t packed = static_cast<std::uint32_t>(category);
    for (int rank : ranks)
        packed = packed << 4 | static_cast<std::uint32_t>(rank);
    return packed;
}

HandValue evaluateGroups(std::span<const Card> cards)
{
    std::array<RankGroup, 5> groups {};
    const int size = groupRanks(cards, groups);
    HandValue value;
    value.category = categoryOfGroups(groups, size);
    for (int index = 0; index < size; ++index)
        value.ranks[index] = groups[index].rank;
    return value;
}

HandValue evaluateFive(std::span<const Card, 5> cards)
{
    std::array<RankGroup, 5> groups {};
    const int size = groupRanks(cards, groups);
    const int top = straightTop(groups, size);
    const bool flush = isFlush(cards);
    HandValue value;
    if (top > 0) {
        value.category = flush ? Category::STRAIGHT_FLUSH : Category::STRAIGHT;
        value.ranks[0] = top;
        return value;
    }
    value.category = categoryOfGroups(groups, size);
    if (flush && value.category < Category::FLUSH)
        value.category = Category::FLUSH;
    for (int index = 0; index < size; ++index)
        value.ranks[index] = groups[index].rank;
    return value;
}

HandValue evaluateThree(std::span<const Card, 3> cards) { return evaluateGroups(cards); }

HandValue evaluateRow(std::span<const Card> cards)
{
    if (cards.size() == 5)
        return evaluateFive(cards.first<5>());
    return evaluateGroups(cards);
}

bool isMisset(const HandValue& top, const HandValue& middle, const HandValue& bottom)
{
    return bottom < middle || middle < top;
}

}
