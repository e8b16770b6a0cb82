/*
 * Turns cards into strengths that can be compared, by two routes. Full rows of five or three cards
 * are looked up in tables, which give a rank number that is then turned back into a `HandValue`.
 * Other sizes are counted into rank groups here, so straights and flushes go unseen in them. Whole
 * values, and through them the mis-set check, are compared by their packed key.
 */
#include "server/game/Evaluator.h"

#include "server/game/HandTables.h"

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
    // The ranks were gathered from high to low, and a stable sort keeps that order among equal
    // counts: 4-4-9 is gathered as 9, 4 and becomes 4 (two), 9 (one).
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

}

// The category sits above five ranks of four bits each, so it decides first. A pair of nines with
// a five packs to 0x195000; its empty places are 0, so the same pair and five with a further
// kicker ranks higher.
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

HandValue evaluateFive(std::span<const Card, 5> cards) { return HandTables::get().value(rankOfFive(cards)); }

HandValue evaluateThree(std::span<const Card, 3> cards) { return HandTables::get().value(rankOfThree(cards)); }

HandRank rankOfFive(std::span<const Card, 5> cards)
{
    // Ranks alone cannot show a flush, so it is passed beside them. The table counts ranks from
    // the deuce as 0.
    const char suit = cards[0].suit;
    const bool flush = cards[1].suit == suit && cards[2].suit == suit && cards[3].suit == suit && cards[4].suit == suit;
    return HandTables::get().fiveOfRanks(cards[0].rank - 2, cards[1].rank - 2, cards[2].rank - 2, cards[3].rank - 2,
        cards[4].rank - 2, flush);
}

HandRank rankOfThree(std::span<const Card, 3> cards)
{
    return HandTables::get().threeOfRanks(cards[0].rank - 2, cards[1].rank - 2, cards[2].rank - 2);
}

HandValue evaluateRow(std::span<const Card> cards)
{
    if (cards.size() == 5)
        return evaluateFive(cards.first<5>());
    if (cards.size() == 3)
        return evaluateThree(cards.first<3>());
    return evaluateGroups(cards);
}

bool isMisset(const HandValue& top, const HandValue& middle, const HandValue& bottom)
{
    // Both comparisons are strict: rows of equal strength are in order.
    return bottom < middle || middle < top;
}

}
