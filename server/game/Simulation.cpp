/*
 * Plays out and values boards for simulated deals. While a board has gaps, each row gets an
 * estimate, combine weighs the three into one figure, and placeGreedily takes the card and row
 * with the highest figure, one card at a time. completeBoard repeats that with cards from a deck
 * until the board is full; finishBoard then ranks the rows and settles the joker, and ScoreModel
 * turns the ranks into points. The estimates only guide choices, whereas ScoreModel::value is the
 * round's score plus the worth of fantasy land.
 */
#include "server/game/Simulation.h"

#include <algorithm>

namespace server::game {

namespace {

// Fantasy land's worth in points: the next round's thirteen cards at once bring big royalties.
constexpr double FANTASY_WORTH = 8;


// Reads as many cards as the row's capacity, whatever its size, so the row must be full.
// evaluateRow checks this; finishBoard relies on being given a complete board.
HandRank rankOfRow(const SimRow& row, const HandTables& tables)
{
    return tables.row(row.cards.data(), row.capacity);
}

}

RowTally tallyOf(const SimRow& row)
{
    RowTally tally;
    for (int index = 0; index < row.size; ++index) {
        const CardId card = row.cards[index];
        if (card == JOKER_ID) {
            ++tally.jokers;
            continue;
        }
        ++tally.counts[rankIndexOf(card)];
        ++tally.suits[suitIndexOf(card)];
        tally.ranks |= 1u << rankIndexOf(card);
    }
    for (int rank = 12; rank >= 0; --rank) {
        // Going down from the ace with strict comparisons makes lead the highest rank of the
        // largest group. In K 5 5 the king leads at first, then the fives overtake it and its
        // count of 1 moves to second.
        if (tally.counts[rank] > tally.first) {
            tally.second = tally.first;
            tally.first = tally.counts[rank];
            tally.lead = rank;
        } else if (tally.counts[rank] > tally.second) {
            tally.second = tally.counts[rank];
        }
    }
    // Jokers join the largest group, so Q Q 5 5 with a joker counts 3 and 2, a full house.
    tally.first += tally.jokers;
    const int first = tally.first, second = tally.second;
    tally.category = first >= 5 ? Category::FIVE_OF_A_KIND
        : first == 4            ? Category::QUADS
        : first == 3            ? (second >= 2 ? Category::FULL_HOUSE : Category::TRIPS)
        : first == 2            ? (second == 2 ? Category::TWO_PAIR : Category::PAIR)
                                : Category::HIGH_CARD;
    // A joker beside another card already raises first to 2, so draws are looked for only in rows
    // of distinct ranks without a joker.
    if (row.size >= 2 && first == 1) {
        tally.suited = *std::max_element(tally.suits.begin(), tally.suits.end()) + tally.jokers == row.size;
        const unsigned wheel = (tally.ranks << 1 | (tally.ranks >> 12 & 1)) & 0x3fff; // the ace also below the two
        for (unsigned held : { tally.ranks << 1, wheel }) {
            // Ranks at most 4 apart fit into one straight: 5, 6 and 9 do, 5 and 10 don't. Zero is
            // excluded first because the bit-counting builtins are undefined for it.
            if (held && (31 - __builtin_clz(held)) - __builtin_ctz(held) <= 4)
                tally.connected = true;
        }
    }
    return tally;
}

namespace {

// A row's strength on one scale: its category, then its leading rank as a fraction.
double strengthOf(Category category, int leadingRank)
{
    // Ranks 2 to 14 add 1/14 to 13/14, less than a whole step, so the category decides first and
    // the rank second. Queens add 11/14; kickers don't count.
    return static_cast<double>(category) + static_cast<double>(leadingRank - 1) / 14.0;
}

struct RowEval {
    double made { 0 }; // what the row holds now, on the strength scale
    double draws { 0 }; // flush and straight chances of a five-card row, in suited or connected cards
    double royalty { 0 };
    double topCards { 0 }; // high unpaired cards on the top row, which crowd the rows below
    int free { 0 };
    // Stays false for a full row that holds a joker, which is estimated like an unfinished one.
    bool full { false };
    HandRank rank { 0 }; // when full
};

RowEval evaluateRow(const SimRow& row, int rowIndex, const ScoreModel& model)
{
    const HandTables& tables = HandTables::get();
    RowEval eval;
    const bool hasJoker = std::find(row.cards.begin(), row.cards.begin() + row.size, JOKER_ID) != row.cards.begin() + row.size;
    if (row.isFull() && !hasJoker) {
        eval.full = true;
        eval.rank = rankOfRow(row, tables);
        const HandValue& value = tables.value(eval.rank);
        eval.made = strengthOf(value.category, value.ranks[0]);
        eval.royalty = model.royalty(rowIndex, eval.rank);
        return eval;
    }
    eval.free = row.capacity - row.size;
    const RowTally tally = tallyOf(row);
    const int lead = tally.lead < 0 ? 12 : tally.lead;
    const Category category = tally.category;
    eval.made = row.size == 0 ? 0 : strengthOf(category, lead + 2);
    if (row.capacity == 3) {
        if (category == Category::PAIR || category == Category::TRIPS) {
            // The table wants three ranks, so a pair is completed with the lowest other rank: a
            // deuce, or a three beside a pair of deuces.
            const int kicker = lead == 0 ? 1 : 0;
            const HandRank rank = category == Category::TRIPS ? tables.threeOfRanks(lead, lead, lead) : tables.threeOfRanks(lead, lead, kicker);
            eval.royalty = model.royalty(SHORT, rank);
        } else {
            // Nines to aces count 1 to 6, so an ace and a king on top give 6 + 5 = 11, which
            // combine turns into a cost of 1.65.
            for (int rank = 0; rank < 13; ++rank)
                eval.topCards += tally.counts[rank] * std::max(0, rank - 6);
        }
        return eval;
    }
    // Three cards both suited and connected score 3 + 2 = 5. A paired row scores nothing here.
    if (tally.suited)
        eval.draws += 1.5 * (row.size - 1);
    if (tally.connected)
        eval.draws += row.size - 1;
    // Trips and better are priced as trips of the leading rank with the two lowest other ranks;
    // the exact royalty comes once the row is full without a joker.
    if (category >= Category::TRIPS)
        eval.royalty += model.royalty(rowIndex, tables.fiveOfRanks(lead, lead, lead, lead == 0 ? 1 : 0, lead <= 1 ? 2 : 1, false));
    return eval;
}

// What an upper row stronger than the one below it costs: all of a mis-set once the lower row is full.
double orderCost(const RowEval& upper, const RowEval& lower, double missetCost)
{
    if (upper.full && lower.full)
        return upper.rank > lower.rank ? missetCost + 20 : 0;
    // The margin of 0.2 is nearly three ranks, so a pair of kings over a pair of aces, 1/14 apart,
    // still carries a cost. With three places free in the lower row, the charge is 0.76 of the
    // mis-set cost plus the upper row's royalty.
    if (upper.made + 0.2 <= lower.made)
        return 0;
    // Each place still free in the lower row is a chance for it to catch up.
    return (missetCost + upper.royalty) * (lower.full ? 1.0 : 1.0 - 0.08 * lower.free);
}

double combine(const std::array<RowEval, 3>& rows, const ScoreModel& model)
{
    // With win 1 this is 9; the added 6 keeps a mis-set costly even when rows are worth 0.
    const double missetCost = 3.0 * model.win() + 6;
    // The weights 3, 2 and 1 pull strength downwards: the same hand counts three times as much on
    // the bottom as on top.
    double value = 3 * rows[LONG].made + 2 * rows[MIDDLE].made + rows[SHORT].made
        + rows[SHORT].royalty + rows[MIDDLE].royalty + rows[LONG].royalty
        + 0.4 * rows[LONG].draws + 0.2 * rows[MIDDLE].draws - 0.15 * rows[SHORT].topCards;
    value -= orderCost(rows[SHORT], rows[MIDDLE], missetCost) + orderCost(rows[MIDDLE], rows[LONG], missetCost);
    // A paired top that already meets the entry threshold; the rest of the board decides if it holds.
    if (model.fantasyWorth() > 0 && rows[SHORT].made >= model.fantasyEntryStrength())
        value += 0.6 * model.fantasyWorth();
    return value;
}

}

int SimBoard::jokerRow() const
{
    for (int row = SHORT; row <= LONG; ++row) {
        for (int index = 0; index < rows[row].size; ++index) {
            if (rows[row].cards[index] == JOKER_ID)
                return row;
        }
    }
    return -1;
}

SimBoard SimBoard::of(const std::array<std::vector<CardId>, 3>& rows)
{
    SimBoard board;
    for (int row = SHORT; row <= LONG; ++row) {
        for (CardId card : rows[row]) {
            if (!board.rows[row].isFull())
                board.rows[row].add(card);
        }
    }
    return board;
}

ScoreModel::ScoreModel(const ScoringRules& rules, bool lastRound)
    : m_rules(rules)
    , m_pineapple(rules.pineapple())
    , m_jokers(rules.jokers())
    , m_fantasyWorth(rules.fantasyLand() && !lastRound ? FANTASY_WORTH : 0)
{
    // Only the entry hand's category and leading rank are kept, for the estimate in combine;
    // earnsFantasyLand decides on the full ranks.
    if (const std::optional<HandValue> enter = rules.threshold(FantasyThreshold::ENTER))
        m_fantasyEntryStrength = strengthOf(enter->category, enter->ranks[0]);
}

bool ScoreModel::earnsFantasyLand(const BoardRanks& board, bool inFantasyLand) const
{
    return m_fantasyWorth != 0 && m_rules.earnsFantasyLand(board, inFantasyLand);
}

// Follows the arithmetic of settle, seen from my side. Fantasy land's worth is added after the
// multiplier so that a penalty doesn't scale it, and it cancels out when both boards earn it.
double ScoreModel::value(const BoardRanks& mine, bool mineInFantasy, const BoardRanks& theirs, bool theirsInFantasy) const
{
    const bool mineMisset = mine.isMisset(), theirsMisset = theirs.isMisset();
    int rows = 0;
    int wins[3] = { 0, 0, 0 };
    if (mineMisset != theirsMisset) {
        rows = mineMisset ? -3 : 3;
        std::fill(wins, wins + 3, mineMisset ? -1 : 1);
    } else if (!mineMisset) {
        for (int row = SHORT; row <= LONG; ++row) {
            wins[row] = mine.rows[row] == theirs.rows[row] ? 0 : mine.rows[row] > theirs.rows[row] ? 1 : -1;
            rows += wins[row];
        }
    }
    double total = rows * m_rules.win + (rows == 3 ? m_rules.scoop : rows == -3 ? -m_rules.scoop : 0);
    for (int row = SHORT; row <= LONG; ++row) {
        if (!mineMisset && (m_rules.royaltiesOnLosingHand || wins[row] == 1))
            total += royalty(row, mine.rows[row]);
        if (!theirsMisset && (m_rules.royaltiesOnLosingHand || wins[row] == -1))
            total -= royalty(row, theirs.rows[row]);
    }
    if ((mineInFantasy && total < 0) || (theirsInFantasy && total > 0))
        total *= m_rules.fantasyLandLose;
    return total + m_fantasyWorth * ((earnsFantasyLand(mine, mineInFantasy) ? 1 : 0) - (earnsFantasyLand(theirs, theirsInFantasy) ? 1 : 0));
}

double ScoreModel::ownWorth(const BoardRanks& board, bool inFantasyLand) const
{
    // With win 1 and scoop 3 this is -11: the rows, the scoop and 5 more, so finishBoard favours a
    // joker card that keeps the rows in order.
    if (board.isMisset())
        return -3.0 * m_rules.win - m_rules.scoop - 5;
    double worth = royalty(SHORT, board.rows[SHORT]) + royalty(MIDDLE, board.rows[MIDDLE]) + royalty(LONG, board.rows[LONG]);
    return worth + (earnsFantasyLand(board, inFantasyLand) ? m_fantasyWorth : 0);
}

FinishedBoard finishBoard(const SimBoard& board, const ScoreModel& model, bool inFantasyLand)
{
    const HandTables& tables = HandTables::get();
    FinishedBoard finished;
    const int jokerRow = board.jokerRow();
    for (int row = SHORT; row <= LONG; ++row) {
        if (row != jokerRow)
            finished.ranks.rows[row] = rankOfRow(board.rows[row], tables);
    }
    if (jokerRow < 0)
        return finished;
    SimRow row = board.rows[jokerRow];
    // A reference into the copied row: writing to slot changes the row being ranked and leaves the
    // board alone. Just the first joker found is replaced.
    CardId& slot = *std::find(row.cards.begin(), row.cards.begin() + row.size, JOKER_ID);
    double best = -1e9;
    // Cards already on the board are tried too, so the joker can complete five of a kind. Among
    // cards of equal worth, the small share of the rank added below favours the stronger row.
    for (CardId card = 0; card < CARD_IDS; ++card) {
        slot = card;
        BoardRanks ranks = finished.ranks;
        ranks.rows[jokerRow] = rankOfRow(row, tables);
        const double worth = model.ownWorth(ranks, inFantasyLand) + ranks.rows[jokerRow] * 1e-5;
        if (worth > best) {
            best = worth;
            finished.jokerCard = card;
            finished.ranks.rows[jokerRow] = ranks.rows[jokerRow];
        }
    }
    return finished;
}

bool madeHandsInOrder(const SimBoard& board, const ScoreModel& model)
{
    const std::array<RowEval, 3> rows { evaluateRow(board.rows[SHORT], SHORT, model), evaluateRow(board.rows[MIDDLE], MIDDLE, model),
        evaluateRow(board.rows[LONG], LONG, model) };
    for (int row = SHORT; row < LONG; ++row) {
        // An upper row with a strength below 1 passes whatever lies below it, and equal strengths
        // pass too.
        if (rows[row].made >= 1 && rows[row].made > rows[row + 1].made)
            return false;
    }
    return true;
}

double boardPromise(const SimBoard& board, const ScoreModel& model)
{
    const std::array<RowEval, 3> rows { evaluateRow(board.rows[SHORT], SHORT, model), evaluateRow(board.rows[MIDDLE], MIDDLE, model),
        evaluateRow(board.rows[LONG], LONG, model) };
    return combine(rows, model);
}

namespace {

struct Placement {
    int card { -1 };
    int row { -1 };
    // Lower than what combine gives, so the first open place is taken; card stays -1 when there is
    // none.
    double value { -1e18 };
};

// The best single card and row among `cards` (those not yet used), judging only the row it changes.
Placement bestPlacement(const SimBoard& board, const std::array<RowEval, 3>& rows, const CardId* cards, int count,
    const std::array<bool, 16>& used, const ScoreModel& model)
{
    Placement best;
    for (int index = 0; index < count; ++index) {
        if (used[index])
            continue;
        // Going from the bottom up with a strict comparison, a tie for the same card keeps the
        // lower row.
        for (int row = LONG; row >= SHORT; --row) {
            if (board.rows[row].isFull())
                continue;
            SimBoard next = board;
            next.rows[row].add(cards[index]);
            std::array<RowEval, 3> evals = rows;
            evals[row] = evaluateRow(next.rows[row], row, model);
            const double value = combine(evals, model);
            if (value > best.value)
                best = Placement { index, row, value };
        }
    }
    return best;
}

}

void placeGreedily(SimBoard& board, const CardId* cards, int count, int discards, const ScoreModel& model)
{
    std::array<RowEval, 3> rows { evaluateRow(board.rows[SHORT], SHORT, model), evaluateRow(board.rows[MIDDLE], MIDDLE, model),
        evaluateRow(board.rows[LONG], LONG, model) };
    std::array<bool, 16> used {};
    // The cards left over are the discards: of 3 cards with 1 discard, two are placed. Cards are
    // marked by index in used, so a call can take at most 16.
    for (int placed = 0; placed < count - discards && !board.isComplete(); ++placed) {
        const Placement best = bestPlacement(board, rows, cards, count, used, model);
        if (best.card < 0)
            return;
        used[best.card] = true;
        board.rows[best.row].add(cards[best.card]);
        // The next choice reuses these evaluations for the rows it doesn't change, so they must
        // match the board.
        rows[best.row] = evaluateRow(board.rows[best.row], best.row, model);
    }
}

void completeBoard(SimBoard& board, const std::vector<CardId>& deck, std::size_t& next, const ScoreModel& model)
{
    while (!board.isComplete()) {
        const bool first = board.placed() == 0;
        // From an empty board, 5 cards and eight single-card turns use 13 cards; in pineapple, 5
        // cards and four turns of 3 use 17.
        const int count = first ? 5 : model.pineapple() ? 3 : 1;
        const int discards = first || !model.pineapple() ? 0 : 1;
        // A deck that runs short leaves the board incomplete and next where it was, so the deck
        // must hold enough cards before finishBoard can follow.
        if (next + count > deck.size())
            return;
        placeGreedily(board, deck.data() + next, count, discards, model);
        next += count;
    }
}

}
