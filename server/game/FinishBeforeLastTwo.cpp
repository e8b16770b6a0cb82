/*
 * Chooses rows for the known cards while two more places wait for cards not yet known, which short
 * lists of imagined second and last cards stand for. Each row's strength and share are first
 * tabled for the subsets of known cards it may take; settings then only combine table entries. A
 * setting is worth its average over the second cards, each put where the average over the last
 * cards is higher, and upper bounds drop settings that cannot beat the best so far. The tables
 * need exactly two fewer known cards than free places, or entries never written would be read.
 */
#include "server/game/KnownFinish.h"

#include "server/game/FinishParts.h"

namespace server::game {

namespace {

constexpr std::size_t MOST_IMAGINED = 4; // second cards, and last cards, that count
// Each further known card doubles the tables: six give 64 masks, and 64 * 4 * 4 = 1024 entries in
// `twoOpen` for each row.
constexpr std::size_t MOST_KNOWN = 6;
constexpr std::size_t MASKS = std::size_t { 1 } << MOST_KNOWN;
// A setting looked at costs this many boards, as timed: its bound is worked out from three rows' tables.
constexpr double SETTING_COST = 1.8;

// One row's outcomes for each subset of the known cards in it: with no place left open, with one (for
// each imagined card, second cards first), with two (for each second card and last card); with the
// most the row's share may be when open.
struct RowTable {
    // Indexed by the mask of known cards in the row, bit 0 being the first of `cards`.
    std::array<RowOutcome, MASKS> closed;
    std::array<RowOutcome, MASKS * 2 * MOST_IMAGINED> oneOpen;
    // Taken over second and last cards together, so it holds whichever of the two fills the place.
    std::array<SplitJudge::Share, MASKS> oneMost;
    std::array<RowOutcome, MASKS * MOST_IMAGINED * MOST_IMAGINED> twoOpen;
    std::array<SplitJudge::Share, MASKS> twoMost;
};

bool holdsJoker(std::span<const CardId> cards) { return std::find(cards.begin(), cards.end(), JOKER_ID) != cards.end(); }

}

// Both imagined lists need at least one card: the fallback reads the first second card, and the
// averages divide by both counts. When no setting fits the board, the result keeps its default
// value and only `work` is set.
KnownFinish bestFinishBeforeLastTwo(const SimBoard& board, std::span<const CardId> cards, std::span<const CardId> secondCards,
    std::span<const CardId> lastCards, const FinishJudge& judge, double missetAversion)
{
    // The tables judge each row by itself, which a joker rules out: what it stands for depends on
    // the rows around it.
    if (cards.size() > MOST_KNOWN || board.jokerRow() >= 0 || holdsJoker(cards) || holdsJoker(secondCards) || holdsJoker(lastCards)) {
        // Beyond what the tables below hold: the finish knowing the first second card.
        std::array<CardId, BOARD_SIZE> known {};
        std::copy(cards.begin(), cards.end(), known.begin());
        known[cards.size()] = secondCards.front();
        return bestFinishBeforeLast(board, std::span<const CardId>(known.data(), cards.size() + 1), lastCards, judge, missetAversion);
    }
    const HandTables& tables = HandTables::get();
    const SplitJudge split(judge);
    // Longer lists are cut to their first four cards, so the order the caller gives them in
    // matters.
    const std::size_t seconds = std::min(secondCards.size(), MOST_IMAGINED), lasts = std::min(lastCards.size(), MOST_IMAGINED);
    std::array<CardId, 2 * MOST_IMAGINED> imagined {};
    std::copy(secondCards.begin(), secondCards.begin() + static_cast<long>(seconds), imagined.begin());
    std::copy(lastCards.begin(), lastCards.begin() + static_cast<long>(lasts), imagined.begin() + static_cast<long>(seconds));
    // These two are the strides of `oneOpen` and `twoOpen`. With 3 second and 2 last cards, mask 3
    // has its one-open entries at 15 to 19, the last cards from 18; its two-open entry for second
    // card 2 and last card 1 is at 3 * 6 + 2 * 2 + 1 = 23.
    const std::size_t imaginedCount = seconds + lasts, pairs = seconds * lasts;

    double ranked = 0;
    auto outcome = [&](int rowIndex, const CardId* rowCards, int capacity) {
        ++ranked;
        const HandRank rank = tables.row(rowCards, capacity);
        return RowOutcome { rank, split.share(rowIndex, rank) };
    };
    const unsigned knownAll = (1u << cards.size()) - 1;
    std::array<RowTable, 3> tablesByRow;
    for (int rowIndex = SHORT; rowIndex <= LONG; ++rowIndex) {
        const SimRow& row = board.rows[rowIndex];
        RowTable& table = tablesByRow[rowIndex];
        const int free = row.capacity - row.size;
        // A row is tabled only for as many open places as it has free, and only for masks that
        // fill the rest exactly. Other entries stay unwritten and must not be read.
        for (int open = 0; open <= std::min(2, free); ++open) {
            forEachSubset(knownAll, free - open, [&](unsigned mask) {
                CardId rowCards[5];
                int size = 0;
                for (; size < row.size; ++size)
                    rowCards[size] = row.cards[size];
                // Known cards follow those already on the board, which leaves `size` at the first
                // open place for the imagined cards below.
                for (unsigned rest = mask; rest; rest &= rest - 1)
                    rowCards[size++] = cards[static_cast<std::size_t>(std::countr_zero(rest))];
                SplitJudge::Share most { -1e18, -1, false };
                if (open == 0) {
                    table.closed[mask] = outcome(rowIndex, rowCards, row.capacity);
                } else if (open == 1) {
                    for (std::size_t card = 0; card < imaginedCount; ++card) {
                        rowCards[size] = imagined[card];
                        RowOutcome& into = table.oneOpen[mask * imaginedCount + card];
                        into = outcome(rowIndex, rowCards, row.capacity);
                        // Points, wins and fantasy land are each raised separately, so the result
                        // may match no single outcome; it serves only as an upper limit.
                        most = mostOf(most, into.share);
                    }
                    table.oneMost[mask] = most;
                } else {
                    for (std::size_t second = 0; second < seconds; ++second) {
                        rowCards[size] = secondCards[second];
                        for (std::size_t last = 0; last < lasts; ++last) {
                            rowCards[size + 1] = lastCards[last];
                            RowOutcome& into = table.twoOpen[mask * pairs + second * lasts + last];
                            into = outcome(rowIndex, rowCards, row.capacity);
                            most = mostOf(most, into.share);
                        }
                    }
                    table.twoMost[mask] = most;
                }
            });
        }
    }

    const double missetValue = split.misset() - missetAversion;
    double looks = 0;
    std::size_t missets = 0;
    BoardRanks looked;
    // One board as the imagined cards finish it, its rows' outcomes by row.
    auto look = [&](const RowOutcome& top, const RowOutcome& middle, const RowOutcome& bottom) {
        ++looks;
        const BoardRanks ranks { { top.rank, middle.rank, bottom.rank } };
        // Kept outside the lambda so that the finish chosen can report the ranks of the last board
        // looked at in its setting.
        looked = ranks;
        if (ranks.isMisset()) {
            ++missets;
            return missetValue;
        }
        // Points and wins add up over the rows, but entry to fantasy land is read from the top row
        // alone.
        return split.inOrder(top.share.points + middle.share.points + bottom.share.points,
            top.share.wins + middle.share.wins + bottom.share.wins, top.share.entry, ranks);
    };
    auto byRow = [&](int row, const RowOutcome& a, int rowA, const RowOutcome& b, int rowB, const RowOutcome& c) -> const RowOutcome& {
        return row == rowA ? a : row == rowB ? b : c;
    };

    KnownFinish best;
    double settings = 0;
    // The known cards set into the rows, `known` by row, the two places left open in rows `rowA` and `rowB`.
    auto judgeSetting = [&](const std::array<unsigned, 3>& known, int rowA, int rowB) {
        ++settings;
        double total = 0, most;
        std::size_t settingMissets = 0;
        if (rowA == rowB) {
            // Of the two rows already full, `low` is the one nearer the bottom, so it must be at
            // least as strong as `high`.
            const int low = rowA == LONG ? MIDDLE : LONG, high = rowA == SHORT ? MIDDLE : SHORT;
            const RowOutcome& fixedLow = tablesByRow[low].closed[known[low]];
            const RowOutcome& fixedHigh = tablesByRow[high].closed[known[high]];
            // Two rows out of order with each other: mis-set whatever cards come.
            if (fixedHigh.rank > fixedLow.rank) {
                // The open row has no strength yet, so these ranks are not the board's own: the
                // stronger row is set on top and the weaker one twice below it, which keeps them
                // out of order.
                if (missetValue > best.value)
                    best = KnownFinish { missetValue, true, BoardRanks { { fixedHigh.rank, fixedLow.rank, fixedLow.rank } } };
                return;
            }
            const SplitJudge::Share& open = tablesByRow[rowA].twoMost[known[rowA]];
            // The bound speaks for boards in order; a mis-set may still be worth more, so its
            // value is the floor of the limit.
            most = std::max(missetValue,
                split.bound(open.points + fixedLow.share.points + fixedHigh.share.points, open.wins + fixedLow.share.wins + fixedHigh.share.wins,
                    (rowA == SHORT ? open : fixedHigh.share).entry));
            if (most <= best.value)
                return;
            const RowOutcome* both = &tablesByRow[rowA].twoOpen[known[rowA] * pairs];
            const std::size_t before = missets;
            // Both cards land in the same row, so there is no placement to choose and every pair
            // simply counts.
            for (std::size_t pair = 0; pair < pairs; ++pair) {
                const RowOutcome& filled = both[pair];
                total += look(byRow(SHORT, filled, rowA, fixedLow, low, fixedHigh), byRow(MIDDLE, filled, rowA, fixedLow, low, fixedHigh),
                    byRow(LONG, filled, rowA, fixedLow, low, fixedHigh));
            }
            settingMissets = missets - before;
            // Leaves a sum of one average per second card, as the other branch does, so the
            // division by `seconds` at the end suits both.
            total /= static_cast<double>(lasts);
        } else {
            // Row indexes sum to 3, so this is the row with no open place: with the top and the
            // bottom open it is 3 - 0 - 2 = 1, the middle.
            const int fixed = 3 - rowA - rowB;
            const RowOutcome& closed = tablesByRow[fixed].closed[known[fixed]];
            const RowOutcome* inA = &tablesByRow[rowA].oneOpen[known[rowA] * imaginedCount];
            const RowOutcome* inB = &tablesByRow[rowB].oneOpen[known[rowB] * imaginedCount];
            const SplitJudge::Share& mostA = tablesByRow[rowA].oneMost[known[rowA]];
            const SplitJudge::Share& mostB = tablesByRow[rowB].oneMost[known[rowB]];
            // `rowA` is never below `rowB` on the board, so the top row is either `rowA` or the
            // fixed one, never `rowB`.
            const bool entry = rowA == SHORT ? mostA.entry : fixed == SHORT && closed.share.entry;
            most = std::max(missetValue,
                split.bound(mostA.points + mostB.points + closed.share.points, mostA.wins + mostB.wins + closed.share.wins, entry));
            if (most <= best.value)
                return;
            for (std::size_t second = 0; second < seconds; ++second) {
                // The second card in either open place, the last card in the other: the better on average.
                double intoA = 0, intoB = 0;
                const std::size_t before = missets;
                // The last card is unknown when the second is placed, so whole sums over the last
                // cards are compared. Taking the better place for each last card would use
                // knowledge the player lacks.
                for (std::size_t last = 0; last < lasts; ++last) {
                    const RowOutcome& a = inA[second];
                    const RowOutcome& b = inB[seconds + last];
                    intoA += look(byRow(SHORT, a, rowA, b, rowB, closed), byRow(MIDDLE, a, rowA, b, rowB, closed), byRow(LONG, a, rowA, b, rowB, closed));
                }
                const std::size_t missetsA = missets - before;
                for (std::size_t last = 0; last < lasts; ++last) {
                    const RowOutcome& a = inA[seconds + last];
                    const RowOutcome& b = inB[second];
                    intoB += look(byRow(SHORT, a, rowA, b, rowB, closed), byRow(MIDDLE, a, rowA, b, rowB, closed), byRow(LONG, a, rowA, b, rowB, closed));
                }
                // Only the chosen placement's mis-sets count, a tie going to `rowA`. If the count
                // runs 10, 12, 15, then `rowA` had 2 and `rowB` 3.
                settingMissets += intoA >= intoB ? missetsA : missets - before - missetsA;
                total += std::max(intoA, intoB) / static_cast<double>(lasts);
                // No later second card can bring this setting above the best so far.
                if ((total + most * static_cast<double>(seconds - second - 1)) / static_cast<double>(seconds) <= best.value)
                    return;
            }
        }
        const double value = total / static_cast<double>(seconds);
        // Equal values keep the setting found first. The finish is marked mis-set when more than
        // half of the pairs end so: of 16 pairs, 9 do it and 8 do not.
        if (value > best.value)
            best = KnownFinish { value, 2 * settingMissets > pairs, looked };
    };
    const SimRow& bottom = board.rows[LONG];
    const SimRow& middle = board.rows[MIDDLE];
    const SimRow& top = board.rows[SHORT];
    for (int rowA = SHORT; rowA <= LONG; ++rowA) {
        // Starting at `rowA` takes each pair of rows once, whichever order the cards come in, and
        // includes both places in one row.
        for (int rowB = rowA; rowB <= LONG; ++rowB) {
            std::array<int, 3> open {};
            ++open[rowA];
            ++open[rowB];
            const int bottomKnown = bottom.capacity - bottom.size - open[LONG], middleKnown = middle.capacity - middle.size - open[MIDDLE];
            // Skips pairs a row has no room for: a bottom holding 4 of 5 cards with both places
            // open would need -1 known cards.
            if (bottomKnown < 0 || middleKnown < 0 || top.capacity - top.size < open[SHORT])
                continue;
            forEachSubset(knownAll, bottomKnown, [&](unsigned bottomSet) {
                const unsigned rest = knownAll & ~bottomSet;
                // The top takes whatever the other two leave, which is the right number only
                // because the known cards are two fewer than the free places.
                forEachSubset(rest, middleKnown, [&](unsigned middleSet) { judgeSetting({ rest & ~middleSet, middleSet, bottomSet }, rowA, rowB); });
            });
        }
    }
    best.work = SETTING_COST * settings + LAST_CARD_COST * looks + LAST_RANK_COST * ranked;
    return best;
}

}
