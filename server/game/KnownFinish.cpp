#include "server/game/KnownFinish.h"

#include "server/game/FinishParts.h"

#include <algorithm>
#include <array>
#include <bit>

namespace server::game {

namespace {

constexpr HandRank NO_CAP = 0xffff;
// A row with the joker is judged once for each card it may stand as.
constexpr double JOKER_TRIALS = 14;
constexpr std::size_t MOST_LAST_CARDS = 8;
constexpr std::size_t MOST_FREE = 9;
// A row's outcomes for every subset of the known cards, with the place left or without.
constexpr std::size_t MOST_SLOTS = (std::size_t { 1 } << (MOST_FREE - 1)) * (MOST_LAST_CARDS + 2);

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

KnownFinish bestFinishBeforeLast(const SimBoard& board, std::span<const CardId> cards, std::span<const CardId> lastCards,
    const FinishJudge& judge, double missetAversion)
{
    if (cards.size() + 1 > MOST_FREE) {
        // Beyond what the tables below hold: the finish knowing the first last card.
        std::array<CardId, BOARD_SIZE> known {};
        std::copy(cards.begin(), cards.end(), known.begin());
        known[cards.size()] = lastCards.front();
        return bestKnownFinish(board, std::span<const CardId>(known.data(), cards.size() + 1), judge);
    }
    const HandTables& tables = HandTables::get();
    const SplitJudge split(judge);
    const std::size_t outcomes = std::min(lastCards.size(), MOST_LAST_CARDS);
    const std::size_t count = cards.size() + 1;
    // The place left is a card of its own in the pool, the last: each last card makes a pool of its own.
    const unsigned all = (1u << count) - 1, hole = 1u << cards.size();
    std::array<std::array<CardId, BOARD_SIZE>, MOST_LAST_CARDS> pools;
    for (std::size_t outcome = 0; outcome < outcomes; ++outcome) {
        std::copy(cards.begin(), cards.end(), pools[outcome].begin());
        pools[outcome][cards.size()] = lastCards[outcome];
    }
    auto pool = [&](std::size_t outcome) { return std::span<const CardId>(pools[outcome].data(), count); };
    unsigned jokerCard = 0, jokerLast = 0;
    for (std::size_t index = 0; index < cards.size(); ++index)
        jokerCard |= cards[index] == JOKER_ID ? 1u << index : 0;
    for (std::size_t outcome = 0; outcome < outcomes; ++outcome)
        jokerLast |= lastCards[outcome] == JOKER_ID ? 1u << outcome : 0;
    const int jokerRow = board.jokerRow();
    const bool noJoker = jokerRow < 0 && !jokerCard && !jokerLast;
    auto holdsJoker = [&](int rowIndex, unsigned subset, std::size_t outcome) {
        return rowIndex == jokerRow || (subset & jokerCard) || ((subset & hole) && (jokerLast >> outcome & 1));
    };
    double ranked = 0;
    auto outcomeOf = [&](const SimRow& row, int rowIndex, unsigned subset, std::size_t outcome) {
        ++ranked;
        const HandRank rank = rankWith(row, pool(outcome), subset, NO_CAP, tables);
        return RowOutcome { rank, split.share(rowIndex, rank) };
    };
    // A subset with the place left, for each last card (`into` its outcomes, then the most its share may
    // be): its other cards put in once.
    auto lastOutcomes = [&](const SimRow& row, int rowIndex, unsigned subset, RowOutcome* into) {
        SplitJudge::Share most { -1e18, -1, false };
        CardId rowCards[5];
        int size = 0;
        for (; size < row.size; ++size)
            rowCards[size] = row.cards[size];
        for (unsigned rest = subset & ~hole; rest; rest &= rest - 1)
            rowCards[size++] = cards[static_cast<std::size_t>(std::countr_zero(rest))];
        for (std::size_t outcome = 0; outcome < outcomes; ++outcome) {
            if (holdsJoker(rowIndex, subset, outcome))
                continue;
            ++ranked;
            rowCards[size] = lastCards[outcome];
            const HandRank rank = tables.row(rowCards, row.capacity);
            into[outcome] = RowOutcome { rank, split.share(rowIndex, rank) };
            most = mostOf(most, into[outcome].share);
        }
        into[outcomes].share = most;
    };

    // A row's outcomes by subset: one for a subset without the place left; for a subset with it, one for
    // each last card and the most its share may be. Rows holding the joker are ranked setting by setting.
    const std::size_t slots = std::size_t { 1 } << cards.size();
    auto slotOf = [&](unsigned subset, std::size_t outcome) {
        return (subset & hole) ? slots + (subset & ~hole) * (outcomes + 1) + outcome : subset;
    };
    auto fill = [&](int rowIndex, unsigned subset, RowOutcome* cached) {
        const SimRow& row = board.rows[rowIndex];
        if (!(subset & hole)) {
            if (!holdsJoker(rowIndex, subset, 0))
                cached[subset] = outcomeOf(row, rowIndex, subset, 0);
            return;
        }
        lastOutcomes(row, rowIndex, subset, cached + slotOf(subset, 0));
    };
    // Left unset but where filled: only the slots of subsets of the row's size are read.
    std::array<RowOutcome, MOST_SLOTS> middleRows, topRows;
    auto cacheRow = [&](int rowIndex, std::array<RowOutcome, MOST_SLOTS>& cached) {
        const SimRow& row = board.rows[rowIndex];
        forEachSubset(all, row.capacity - row.size, [&](unsigned subset) { fill(rowIndex, subset, cached.data()); });
    };
    cacheRow(MIDDLE, middleRows);
    cacheRow(SHORT, topRows);
    // The bottom's outcomes are worked out once for each of its subsets, as they come.
    std::array<RowOutcome, MOST_LAST_CARDS + 1> bottomRows;
    auto bottomSlot = [&](unsigned subset, std::size_t outcome) { return (subset & hole) ? outcome : 0; };

    const SimRow& bottom = board.rows[LONG];
    const SimRow& middle = board.rows[MIDDLE];
    const SimRow& top = board.rows[SHORT];
    const double missetValue = split.misset() - missetAversion;
    KnownFinish best;
    double settings = 0, looks = 0, jokerLooks = 0;
    // Every last card looked at in the setting: its value on average.
    auto judgeSetting = [&](unsigned bottomCards, unsigned middleCards, unsigned topCards) {
        double total = 0;
        std::size_t missets = 0;
        BoardRanks first;
        for (std::size_t outcome = 0; outcome < outcomes; ++outcome) {
            BoardRanks ranks;
            double value;
            if (holdsJoker(LONG, bottomCards, outcome) || holdsJoker(MIDDLE, middleCards, outcome) || holdsJoker(SHORT, topCards, outcome)) {
                ++jokerLooks;
                ranks.rows[LONG] = rankWith(bottom, pool(outcome), bottomCards, NO_CAP, tables);
                ranks.rows[MIDDLE] = rankWith(middle, pool(outcome), middleCards, ranks.rows[LONG], tables);
                ranks.rows[SHORT] = rankWith(top, pool(outcome), topCards, ranks.rows[MIDDLE], tables);
                value = ranks.isMisset() ? missetValue : judge(ranks);
            } else {
                ++looks;
                const RowOutcome& low = bottomRows[bottomSlot(bottomCards, outcome)];
                const RowOutcome& mid = middleRows[slotOf(middleCards, outcome)];
                const RowOutcome& high = topRows[slotOf(topCards, outcome)];
                ranks = BoardRanks { { high.rank, mid.rank, low.rank } };
                value = ranks.isMisset() ? missetValue
                                         : split.inOrder(high.share.points + mid.share.points + low.share.points,
                                               high.share.wins + mid.share.wins + low.share.wins, high.share.entry, ranks);
            }
            if (outcome == 0)
                first = ranks;
            total += value;
            missets += ranks.isMisset() ? 1 : 0;
        }
        const double value = total / static_cast<double>(outcomes);
        if (value > best.value)
            best = KnownFinish { value, 2 * missets > outcomes, first };
    };
    forEachSubset(all, bottom.capacity - bottom.size, [&](unsigned bottomCards) {
        const bool bottomOpen = bottomCards & hole;
        if (!bottomOpen && !holdsJoker(LONG, bottomCards, 0))
            bottomRows[0] = outcomeOf(bottom, LONG, bottomCards, 0);
        if (bottomOpen)
            lastOutcomes(bottom, LONG, bottomCards, bottomRows.data());
        const unsigned rest = all & ~bottomCards;
        forEachSubset(rest, middle.capacity - middle.size, [&](unsigned middleCards) {
            const unsigned topCards = rest & ~middleCards;
            ++settings;
            if (!noJoker)
                return judgeSetting(bottomCards, middleCards, topCards);
            // The rows the last card does not go to, and the most the one it goes to may bring.
            const RowOutcome& low = bottomRows[bottomSlot(bottomCards, outcomes)];
            const RowOutcome& mid = middleRows[slotOf(middleCards, outcomes)];
            const RowOutcome& high = topRows[slotOf(topCards, outcomes)];
            // Two rows out of order with each other: mis-set whatever the last card is.
            const HandRank lower = bottomOpen ? mid.rank : low.rank;
            const HandRank upper = (topCards & hole) ? mid.rank : high.rank;
            if (upper > lower) {
                if (missetValue > best.value)
                    best = KnownFinish { missetValue, true, BoardRanks { { upper, lower, lower } } };
                return;
            }
            // No last card can make this setting worth more than the best so far.
            const double most = split.bound(high.share.points + mid.share.points + low.share.points,
                high.share.wins + mid.share.wins + low.share.wins, high.share.entry);
            if (std::max(most, missetValue) <= best.value)
                return;
            judgeSetting(bottomCards, middleCards, topCards);
        });
    });
    best.work = settings + LAST_CARD_COST * looks + LAST_RANK_COST * ranked + JOKER_TRIALS * jokerLooks;
    return best;
}

}
