#include "server/game/KnownFinish.h"

#include <algorithm>
#include <array>
#include <bit>

namespace server::game {

namespace {

constexpr HandRank NO_CAP = 0xffff;
// A row with the joker is judged once for each card it may stand as.
constexpr double JOKER_TRIALS = 14;

// A full row's strength; a joker in it stands as the card that makes the row strongest within `cap`
// (or weakest when no card keeps it within).
HandRank rowRank(CardId* cards, int capacity, HandRank cap, const HandTables& tables)
{
    if (std::find(cards, cards + capacity, JOKER_ID) == cards + capacity)
        return tables.row(cards, capacity);
    HandRank best = NO_CAP, lowest = NO_CAP;
    forEachJokerStandIn(cards, capacity, tables, [&](HandRank strength) {
        lowest = std::min(lowest, strength);
        if (strength <= cap && (best == NO_CAP || strength > best))
            best = strength;
    });
    return best == NO_CAP ? lowest : best;
}

// The cards of `pool` chosen by `mask`, after the row's own.
HandRank rankWith(const SimRow& row, std::span<const CardId> pool, unsigned mask, HandRank cap, const HandTables& tables)
{
    CardId cards[5];
    int size = 0;
    for (; size < row.size; ++size)
        cards[size] = row.cards[size];
    for (; mask; mask &= mask - 1)
        cards[size++] = pool[static_cast<std::size_t>(std::countr_zero(mask))];
    return rowRank(cards, row.capacity, cap, tables);
}

// Each subset of `pool` with `size` members, by Gosper's walk over the combinations of its members.
template <typename Visit>
void forEachSubset(unsigned pool, int size, Visit visit)
{
    std::array<unsigned, 32> bits {};
    const int members = std::popcount(pool);
    std::size_t index = 0;
    for (unsigned rest = pool; rest; rest &= rest - 1)
        bits[index++] = rest & -rest;
    if (size > members)
        return;
    if (size == 0) {
        visit(0u);
        return;
    }
    const unsigned end = 1u << members;
    for (unsigned pick = (1u << size) - 1; pick < end;) {
        unsigned subset = 0;
        for (unsigned chosen = pick; chosen; chosen &= chosen - 1)
            subset |= bits[static_cast<std::size_t>(std::countr_zero(chosen))];
        visit(subset);
        const unsigned low = pick & -pick, ripple = pick + low;
        pick = ripple | (((pick ^ ripple) >> 2) / low);
    }
}

}

KnownFinish bestKnownFinish(const SimBoard& board, std::span<const CardId> cards, const FinishJudge& judge)
{
    const HandTables& tables = HandTables::get();
    const SimRow& top = board.rows[SHORT];
    const SimRow& middle = board.rows[MIDDLE];
    const SimRow& bottom = board.rows[LONG];
    const int bottomFree = bottom.capacity - bottom.size, middleFree = middle.capacity - middle.size;
    const unsigned all = (1u << cards.size()) - 1;
    unsigned jokerCard = 0;
    for (std::size_t index = 0; index < cards.size(); ++index) {
        if (cards[index] == JOKER_ID)
            jokerCard = 1u << index;
    }
    const int jokerRow = board.jokerRow();
    // A row without the joker has one strength whatever the row below it: each of its subsets is ranked
    // once, not once for every setting of the rows under it.
    std::array<HandRank, 1u << BOARD_SIZE> middleRanks, topRanks;
    auto cacheRanks = [&](const SimRow& row, int rowIndex, int free, std::array<HandRank, 1u << BOARD_SIZE>& ranks) {
        if (rowIndex == jokerRow)
            return;
        forEachSubset(all & ~jokerCard, free, [&](unsigned subset) { ranks[subset] = rankWith(row, cards, subset, NO_CAP, tables); });
    };
    cacheRanks(middle, MIDDLE, middleFree, middleRanks);
    cacheRanks(top, SHORT, top.capacity - top.size, topRanks);
    auto rankOf = [&](const SimRow& row, int rowIndex, unsigned subset, HandRank cap, const std::array<HandRank, 1u << BOARD_SIZE>& ranks) {
        return rowIndex == jokerRow || (subset & jokerCard) ? rankWith(row, cards, subset, cap, tables) : ranks[subset];
    };
    const double missetValue = judge.missetValue();
    KnownFinish best;
    double settings = 0;
    forEachSubset(all, bottomFree, [&](unsigned bottomCards) {
        BoardRanks ranks;
        ranks.rows[LONG] = rankWith(bottom, cards, bottomCards, NO_CAP, tables);
        const unsigned rest = all & ~bottomCards;
        forEachSubset(rest, middleFree, [&](unsigned middleCards) {
            ranks.rows[MIDDLE] = rankOf(middle, MIDDLE, middleCards, ranks.rows[LONG], middleRanks);
            ranks.rows[SHORT] = rankOf(top, SHORT, rest & ~middleCards, ranks.rows[MIDDLE], topRanks);
            const double value = ranks.isMisset() ? missetValue : judge(ranks);
            ++settings;
            if (value > best.value)
                best = KnownFinish { value, ranks.isMisset(), ranks };
        });
    });
    const bool joker = jokerRow >= 0 || jokerCard;
    best.work = settings * (joker ? JOKER_TRIALS : 1);
    return best;
}

}
