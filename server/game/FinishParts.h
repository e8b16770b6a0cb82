#pragma once
// What the imagined finishes share: the walk over a pool's subsets, a row's outcome for a setting's
// cards, and what looking at an outcome costs in boards.

#include "server/game/SplitJudge.h"

#include <algorithm>
#include <array>
#include <bit>

namespace server::game {

// In boards: one outcome looked at in a setting whose rows are known (a few lookups), and one row's
// strength worked out for an imagined card.
constexpr double LAST_CARD_COST = 0.35;
constexpr double LAST_RANK_COST = 0.75;

// A row's strength and its share of the score, for a setting's cards in it.
struct RowOutcome {
    HandRank rank;
    SplitJudge::Share share;
};

// The most a row's share may be over several outcomes: the most points, rows won and fantasy land.
inline SplitJudge::Share mostOf(const SplitJudge::Share& a, const SplitJudge::Share& b)
{
    return { std::max(a.points, b.points), std::max(a.wins, b.wins), a.entry || b.entry };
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
