/*
 * Works out the mean worth of a board with places left, drawing each next card from the unseen
 * ones and putting it in the row where it pays most. The recursion in expected runs card by card
 * until two places or fewer are open; sorted strengths with running sums then answer for a whole
 * range of finishing cards at once. Tables are built on first need, kept by row content, and cover
 * all unseen cards, so the cards drawn so far, shared through m_used and m_usedList, are taken out
 * at each use. Jokers that fit no such range are judged case by case.
 */
#include "server/game/EndgameSearch.h"

#include <algorithm>
#include <bit>

namespace server::game {

namespace {

// The bounds for a side without a neighbour: no row lies below SHORT and none above LONG.
constexpr HandRank LOWEST = 0;
constexpr HandRank HIGHEST = 0xffff;

// Looks at the first size cards alone. A card is taken back by lowering size, so an old joker may
// still stand in the array behind them.
bool holdsJoker(const SimRow& row) { return std::find(row.cards.begin(), row.cards.begin() + row.size, JOKER_ID) != row.cards.begin() + row.size; }

// A row's cards as one number, whatever their order: the key its tables are kept under.
std::uint64_t keyOf(const SimRow& row, int rowIndex)
{
    static_assert(JOKER_ID < 60);
    // Bits 0 to 59 mark the cards and the bits above hold the row, so LONG, index 2, sets bit 61.
    // The row belongs in the key because the same cards can be worth something else in another
    // row.
    std::uint64_t key = static_cast<std::uint64_t>(rowIndex) << 60;
    for (int index = 0; index < row.size; ++index)
        key |= 1ull << row.cards[index];
    return key;
}

bool inRange(HandRank rank, HandRank low, HandRank high) { return low <= rank && rank <= high; }

// The table kept under `key`, made by `make` the first time it is asked for.
template <typename Table, typename Make>
const Table& cached(std::unordered_map<std::uint64_t, std::unique_ptr<Table>>& tables, std::uint64_t key, Make make)
{
    // Tables sit behind unique_ptr, so their addresses hold while the map grows. Other tables
    // point at them, and m_cappedSums uses such addresses as keys.
    std::unique_ptr<Table>& table = tables[key];
    if (!table)
        table = std::make_unique<Table>(make());
    return *table;
}

}

// Strengths sorted, with the running sum of their worths: what the strengths in a range add up to.
struct EndgameSearch::SortedWorths {
    std::vector<HandRank> ranks;
    std::vector<double> sums { 0 };

    void build(const std::vector<double>& worth)
    {
        // Equal strengths stay in as often as they occur, one entry for each card or pair, so a
        // difference of positions is a count of cards or pairs.
        std::sort(ranks.begin(), ranks.end());
        sums.resize(ranks.size() + 1);
        for (std::size_t index = 0; index < ranks.size(); ++index)
            sums[index + 1] = sums[index] + worth[ranks[index]];
    }

    // How many strengths lie in [low, high], and the sum of their worths (or of `other` running sums).
    std::pair<std::size_t, double> within(HandRank low, HandRank high, const std::vector<double>* other = nullptr) const
    {
        // With strengths 10, 20, 20, 35 and the range 20 to 30, from is 1 and to is 3: two
        // entries, worth sums[3] - sums[1].
        const auto from = std::lower_bound(ranks.begin(), ranks.end(), low) - ranks.begin();
        const auto to = std::upper_bound(ranks.begin(), ranks.end(), high) - ranks.begin();
        // When low is above high, to can fall before from, and the unsigned count would wrap.
        if (to <= from)
            return { 0, 0.0 };
        const std::vector<double>& running = other ? *other : sums;
        return { static_cast<std::size_t>(to - from), running[static_cast<std::size_t>(to)] - running[static_cast<std::size_t>(from)] };
    }
};

// A row with one place left: its strength with each unseen card.
struct EndgameSearch::RowTable {
    // The joker's own entry stays 0 and is no real strength, so readers have to skip m_jokerIndex.
    std::vector<HandRank> rankWith; // by unseen index
    SortedWorths sorted; // the cards but the joker
    const JokerRow* withJoker { nullptr }; // the row finished by the joker, when it may come
};

// A row with two places left: its strength with each pair of unseen cards.
struct EndgameSearch::PairTable {
    std::size_t cards { 0 };
    // Filled for both orders of a pair, so of takes its arguments either way round. Entries with
    // the joker, or with one card twice, stay 0.
    std::vector<HandRank> rankWith; // by the two unseen indexes
    SortedWorths sorted; // each pair once, the joker left out
    HandRank of(std::size_t first, std::size_t second) const { return rankWith[first * cards + second]; }
};

// A full row holding the joker: the strengths it may take, the joker standing as each card, with what
// the stand-in is chosen by.
struct EndgameSearch::JokerRow {
    std::vector<HandRank> ranks; // ascending, each once
    const std::vector<double>* choice { nullptr };
    bool rising { false }; // the choice never falls as the strength rises: the stand-in is the strongest allowed

    // The strongest strength at most `high`; false when there is none.
    bool below(HandRank high, HandRank& found) const
    {
        const auto after = std::upper_bound(ranks.begin(), ranks.end(), high);
        if (after == ranks.begin())
            return false;
        found = *(after - 1);
        return true;
    }

    // The strength the joker is given within [low, high], as a finished board chooses its stand-in: the
    // most royalty and fantasy land, then the strongest; false when none lies there.
    bool best(HandRank low, HandRank high, HandRank& chosen) const
    {
        // If the strongest strength under high is already below low, no weaker one can fit. chosen
        // may have been written even then, so it counts only when the answer is true.
        if (rising)
            return below(high, chosen) && chosen >= low;
        bool found = false;
        double most = 0;
        for (auto rank = ranks.rbegin(); rank != ranks.rend(); ++rank) {
            if (*rank > high)
                continue;
            if (*rank < low)
                break;
            // The walk goes from strong to weak and only a strictly larger choice replaces the
            // pick, so ties stay with the stronger. With 80 and 70 worth 0 and 50 worth 4, all in
            // range, 50 is chosen.
            if (!found || (*choice)[*rank] > most) {
                found = true;
                most = (*choice)[*rank];
                chosen = *rank;
            }
        }
        return found;
    }
};

// A row holding the joker with one place left: the row finished by each unseen card.
struct EndgameSearch::JokerTable {
    std::vector<JokerRow> with; // by unseen index
};

// Without a joker among the unseen cards m_jokerIndex equals m_unseen.size(), which no card's
// index reaches, so comparisons with it need no extra case. It and m_used are computed from the
// m_unseen member, which therefore has to be declared before them.
EndgameSearch::EndgameSearch(const ScoreModel& model, const RowWorth& worth, std::vector<CardId> unseen, double missetAversion)
    : m_unseen(std::move(unseen))
    , m_jokerIndex(static_cast<std::size_t>(std::find(m_unseen.begin(), m_unseen.end(), JOKER_ID) - m_unseen.begin()))
    , m_used(m_unseen.size(), false)
{
    const std::size_t ranks = HandTables::get().rankCount();
    for (int row = SHORT; row <= LONG; ++row) {
        m_rowWorth[row].resize(ranks);
        m_jokerChoice[row].resize(ranks);
        for (std::size_t rank = 0; rank < ranks; ++rank) {
            const HandRank strength = static_cast<HandRank>(rank);
            // Fantasy land is entered by the top row alone.
            const double fantasy = row == SHORT && model.earnsFantasyLand(BoardRanks { { strength, strength, strength } }, false) ? model.fantasyWorth() : 0;
            m_rowWorth[row][rank] = worth[row][rank] + fantasy;
            m_jokerChoice[row][rank] = model.royalty(row, strength) + fantasy;
        }
    }
    // Equal neighbours still count as rising, which agrees with JokerRow::best: on a tie it takes
    // the strongest.
    for (int row = SHORT; row <= LONG; ++row)
        m_choiceRises[row] = std::is_sorted(m_jokerChoice[row].begin(), m_jokerChoice[row].end());
    // One value stands for all boards out of order, whatever their cards. A larger missetAversion
    // lowers it, so the search gives up more worth to stay in order.
    BoardRanks misset;
    misset.rows[SHORT] = 1;
    m_misset = model.ownWorth(misset, false) - missetAversion;
}

// Defined here because the tables held by unique_ptr are complete types only in this file.
EndgameSearch::~EndgameSearch() = default;

// Visits one unused card for each class of interchangeable cards, with the number of cards it
// stands for. A visitor may mark cards as used but has to restore them before it returns, or the
// later classes are counted wrongly.
template <typename Visit>
void EndgameSearch::forEachDraw(const SimBoard& board, Visit visit)
{
    for (const std::vector<std::size_t>& members : classesFor(board)) {
        std::size_t index = 0;
        if (const std::size_t alike = unusedOf(members, index))
            visit(index, alike);
    }
}

// Solves the last two places with tables and averages over the next card before that. Each card is
// placed knowing only the board so far, so the best row is taken inside the mean and not over
// whole sequences of cards.
double EndgameSearch::expected(SimBoard& board)
{
    const int free = BOARD_SIZE - board.placed();
    if (free == 0)
        return finished(board);
    // After the loop open is the last row with a place left. With two open rows it is the second
    // of them, and the first is SHORT or, where that is full, MIDDLE.
    int openRows = 0, open = SHORT;
    for (int row = SHORT; row <= LONG; ++row) {
        if (!board.rows[row].isFull()) {
            ++openRows;
            open = row;
        }
    }
    if (free == 1)
        return lastCard(board, open);
    if (free == 2 && openRows == 1)
        return lastPair(board, open);
    if (free == 2)
        return lastTwo(board, board.rows[SHORT].isFull() ? MIDDLE : SHORT, open);
    double total = 0;
    std::size_t count = 0;
    forEachDraw(board, [&](std::size_t index, std::size_t alike) {
        total += static_cast<double>(alike) * bestPlace(board, index);
        count += alike;
    });
    // With no card left to draw the board cannot be finished and counts as a misset.
    return count ? total / static_cast<double>(count) : m_misset;
}

std::vector<EndgameSearch::Draw> EndgameSearch::draws(const SimBoard& board)
{
    std::vector<Draw> made;
    forEachDraw(board, [&](std::size_t index, std::size_t alike) { made.push_back({ index, alike }); });
    return made;
}

// Groups the unseen cards that no open row can tell apart. A suit matters only while MIDDLE or
// LONG may still become a flush in it; cards of other suits are alike when their ranks are. With
// all 52 plain cards unseen and one live suit, that makes 13 single cards and 13 groups of three,
// 26 classes in place of 52.
const std::vector<std::vector<std::size_t>>& EndgameSearch::classesFor(const SimBoard& board)
{
    unsigned live = 0;
    for (int row = MIDDLE; row <= LONG; ++row) {
        const SimRow& cards = board.rows[row];
        if (cards.isFull())
            continue;
        unsigned suits = 0;
        for (int index = 0; index < cards.size; ++index) {
            if (cards.cards[index] != JOKER_ID)
                suits |= 1u << suitIndexOf(cards.cards[index]);
        }
        // An open row with no cards, or just the joker, keeps all four suits live; one suit keeps
        // that suit, and two or more rule out a flush.
        live |= suits == 0 ? 15u : std::popcount(suits) == 1 ? suits : 0u;
    }
    std::vector<std::vector<std::size_t>>& classes = m_classes[live];
    // The classes depend on the live suits alone and include drawn cards, so they are built once
    // for each mask. An empty list means not built yet, unless there are no unseen cards at all.
    if (!classes.empty() || m_unseen.empty())
        return classes;
    std::array<std::size_t, 13> ofRank;
    ofRank.fill(m_unseen.size());
    for (std::size_t index = 0; index < m_unseen.size(); ++index) {
        const CardId card = m_unseen[index];
        if (card == JOKER_ID || live >> suitIndexOf(card) & 1) {
            classes.push_back({ index });
            continue;
        }
        std::size_t& at = ofRank[static_cast<std::size_t>(rankIndexOf(card))];
        if (at == m_unseen.size()) {
            at = classes.size();
            classes.emplace_back();
        }
        classes[at].push_back(index);
    }
    return classes;
}

// Walks backwards so that first ends as the lowest unused index. When the count is 0, first is
// left as it was.
std::size_t EndgameSearch::unusedOf(const std::vector<std::size_t>& members, std::size_t& first) const
{
    std::size_t count = 0;
    for (auto member = members.rbegin(); member != members.rend(); ++member) {
        if (!m_used[*member]) {
            first = *member;
            ++count;
        }
    }
    return count;
}

double EndgameSearch::expectedAfter(SimBoard& board, std::size_t index)
{
    return bestPlace(board, index);
}

// Changes board and the used marks for the recursion and undoes both in reverse order, so the
// caller gets them back unchanged. The row must have a place left and the card must not be in use.
double EndgameSearch::expectedAfter(SimBoard& board, std::size_t index, int row)
{
    m_used[index] = true;
    m_usedList.push_back(index);
    board.rows[row].add(m_unseen[index]);
    const double value = expected(board);
    --board.rows[row].size;
    m_usedList.pop_back();
    m_used[index] = false;
    return value;
}

double EndgameSearch::bestPlace(SimBoard& board, std::size_t index)
{
    double best = -1e18;
    for (int row = SHORT; row <= LONG; ++row) {
        if (!board.rows[row].isFull())
            best = std::max(best, expectedAfter(board, index, row));
    }
    return best;
}

// The mean over the unseen cards left of the board finished by one of them in `row`.
double EndgameSearch::lastCard(SimBoard& board, int row)
{
    std::array<Outcome, 3> known;
    for (int other = SHORT; other <= LONG; ++other) {
        if (other != row)
            known[other] = outcomeOf(board.rows[other], other);
    }
    return closeRow(board, row, openRow(board.rows[row], row), known);
}

// The same with the other rows' outcomes `known` and the open row's table at hand.
double EndgameSearch::closeRow(SimBoard& board, int row, const OpenRow& open, const std::array<Outcome, 3>& known)
{
    // Drawn cards are counted through m_usedList, so it and m_used must agree at every call.
    const std::size_t left = m_unseen.size() - m_usedList.size();
    if (left == 0)
        return m_misset;
    Range range;
    if (!open.plain || !rangeOf(row, known, range)) {
        double total = 0;
        forEachDraw(board, [&](std::size_t index, std::size_t alike) {
            std::array<Outcome, 3> rows = known;
            rows[row] = outcomeWith(open, index);
            total += static_cast<double>(alike) * judge(rows);
            ++m_work;
        });
        return total / static_cast<double>(left);
    }
    const bool jokerLeft = m_jokerIndex < m_unseen.size() && !m_used[m_jokerIndex];
    const std::size_t plainLeft = left - (jokerLeft ? 1 : 0);
    double total = 0;
    std::size_t kept = 0;
    if (range.ordered) {
        const RowTable& table = *open.plain;
        const std::vector<double>* sums = range.capped ? &cappedSums(table.sorted, row, *range.capped, range.cappedRow) : nullptr;
        // The running sums cover drawn cards too. Those that fall in the range are taken off again
        // below, with the same worth that the sums gave them.
        auto [count, sum] = table.sorted.within(range.low, range.high, sums);
        ++m_work;
        for (std::size_t used : m_usedList) {
            const HandRank rank = table.rankWith[used];
            if (used != m_jokerIndex && inRange(rank, range.low, range.high))
                --count, sum -= cappedWorth(row, rank, range);
        }
        total = sum + static_cast<double>(count) * range.others;
        kept = count;
    }
    // Plain cards outside the range break the order. With 10 cards left, the joker among them, and
    // 6 plain ones in range, 3 count as missets, the joker is judged by itself, and the total is
    // divided by 10.
    total += static_cast<double>(plainLeft - kept) * m_misset;
    if (jokerLeft) {
        std::array<Outcome, 3> rows = known;
        rows[row] = outcomeWith(open, m_jokerIndex);
        total += judge(rows);
    }
    return total / static_cast<double>(left);
}

// Turns "the finished board is in order" into one range of strengths for the open row. others gets
// the worth that is the same for every card in the range. False means that no single range
// describes it and the caller has to judge each card.
bool EndgameSearch::rangeOf(int row, const std::array<Outcome, 3>& known, Range& range) const
{
    int jokerAt = -1;
    for (int other = SHORT; other <= LONG; ++other) {
        if (other != row && known[other].joker)
            jokerAt = other;
    }
    if (jokerAt < 0) {
        const std::array<HandRank, 3> ranks { known[SHORT].rank, known[MIDDLE].rank, known[LONG].rank };
        range.low = row == SHORT ? LOWEST : ranks[row - 1];
        range.high = row == LONG ? HIGHEST : ranks[row + 1];
        // The two known rows must be in order between themselves, or no card can save the board.
        // For MIDDLE that is the same as a range that is not empty.
        range.ordered = row == SHORT ? ranks[MIDDLE] <= ranks[LONG] : row == LONG ? ranks[SHORT] <= ranks[MIDDLE] : range.low <= range.high;
        for (int other = SHORT; other <= LONG; ++other) {
            if (other != row)
                range.others += inOrder(other, ranks[other]);
        }
        return true;
    }
    const JokerRow& joker = *known[jokerAt].joker;
    if (!joker.rising)
        return false;
    // With the stand-in the strongest the rows around it allow, the order is one range of this row's strength.
    const int plain = SHORT + MIDDLE + LONG - row - jokerAt;
    const HandRank fixed = known[plain].rank;
    HandRank standIn = 0;
    range.others = inOrder(plain, fixed);
    if (jokerAt == MIDDLE && row == SHORT) {
        // The joker in MIDDLE takes its strongest strength up to LONG's, which leaves SHORT the
        // widest room; that strength is SHORT's upper bound.
        range.ordered = joker.below(fixed, standIn);
        range.high = standIn;
    } else if (jokerAt == SHORT && row == LONG) {
        range.ordered = joker.below(fixed, standIn);
        range.low = fixed;
    } else if (jokerAt == LONG) {
        // Nothing lies above LONG, so a joker there takes its strongest strength outright.
        standIn = joker.ranks.back();
        range.ordered = standIn >= fixed;
        if (row == SHORT) {
            range.high = fixed;
        } else {
            range.low = fixed;
            range.high = standIn;
        }
    } else {
        // The joker's row lies just above this one, so this row's strength caps its stand-in.
        range.capped = &joker;
        range.cappedRow = jokerAt;
        if (row == LONG) {
            const auto first = std::lower_bound(joker.ranks.begin(), joker.ranks.end(), fixed);
            range.ordered = first != joker.ranks.end();
            range.low = range.ordered ? *first : HIGHEST;
        } else {
            range.low = joker.ranks.front();
            range.high = fixed;
            range.ordered = range.low <= range.high;
        }
        return true;
    }
    range.others += inOrder(jokerAt, standIn);
    return true;
}

double EndgameSearch::cappedWorth(int row, HandRank rank, const Range& range) const
{
    HandRank standIn = 0;
    if (!range.capped)
        return inOrder(row, rank);
    return inOrder(row, rank) + (range.capped->below(rank, standIn) ? inOrder(range.cappedRow, standIn) : 0);
}

const std::vector<double>& EndgameSearch::cappedSums(const SortedWorths& sorted, int row, const JokerRow& joker, int jokerRow)
{
    // Keyed by the addresses of both tables, which stay put once they are built. A finished entry
    // holds at least its leading 0, so an empty one is new.
    std::vector<double>& sums = m_cappedSums[{ &sorted, &joker }];
    if (!sums.empty())
        return sums;
    Range range;
    range.capped = &joker;
    range.cappedRow = jokerRow;
    sums.resize(sorted.ranks.size() + 1);
    for (std::size_t index = 0; index < sorted.ranks.size(); ++index)
        sums[index + 1] = sums[index] + cappedWorth(row, sorted.ranks[index], range);
    m_work += static_cast<double>(sorted.ranks.size());
    return sums;
}

// Two places left in two rows, `first` and `second`: each card that may come next put where it is worth
// most, the rows' tables looked up once for all of them.
double EndgameSearch::lastTwo(SimBoard& board, int first, int second)
{
    const std::size_t left = m_unseen.size() - m_usedList.size();
    if (left < 2)
        return m_misset;
    // The three row indexes add up to a constant, so taking off the two open ones leaves the full
    // one.
    const int full = SHORT + MIDDLE + LONG - first - second;
    std::array<Outcome, 3> known;
    known[full] = outcomeOf(board.rows[full], full);
    const std::array<OpenRow, 2> open { openRow(board.rows[first], first), openRow(board.rows[second], second) };
    const std::array<int, 2> rows { first, second };
    double total = 0;
    forEachDraw(board, [&](std::size_t index, std::size_t alike) {
        if (index == m_jokerIndex) {
            // The joker is a class of its own, so alike is 1 here and needs no factor.
            total += bestPlace(board, index);
            return;
        }
        m_used[index] = true;
        m_usedList.push_back(index);
        double best = -1e18;
        for (int side = 0; side < 2; ++side) {
            std::array<Outcome, 3> rowsKnown = known;
            SimRow& filled = board.rows[rows[side]];
            rowsKnown[rows[side]] = outcomeWith(open[side], index);
            // The outcome comes from the table, but the card still has to go on the board:
            // closeRow may read the classes from it, and a row that is already closed must not
            // keep suits live.
            filled.add(m_unseen[index]);
            best = std::max(best, closeRow(board, rows[1 - side], open[1 - side], rowsKnown));
            --filled.size;
        }
        m_usedList.pop_back();
        m_used[index] = false;
        total += static_cast<double>(alike) * best;
    });
    return total / static_cast<double>(left);
}

double EndgameSearch::lastPair(SimBoard& board, int row)
{
    const std::size_t left = m_unseen.size() - m_usedList.size();
    if (left < 2)
        return m_misset;
    // Both cards go to the same row, so their order does not matter and unordered pairs are
    // averaged: 10 cards left make 45 pairs.
    const double pairs = static_cast<double>(left) * static_cast<double>(left - 1) / 2;
    SimRow& open = board.rows[row];
    std::array<Outcome, 3> known;
    for (int other = SHORT; other <= LONG; ++other) {
        if (other != row)
            known[other] = outcomeOf(board.rows[other], other);
    }
    double total = 0;
    // The pairs that hold the joker, or all of them where the row holds it: the row finished by the first
    // card's table.
    auto judgePairs = [&](std::size_t first, std::size_t from) {
        open.add(m_unseen[first]);
        const JokerTable& table = jokerTable(open, row);
        --open.size;
        for (std::size_t second = from; second < m_unseen.size(); ++second) {
            if (second == first || m_used[second])
                continue;
            std::array<Outcome, 3> rows = known;
            rows[row] = { 0, &table.with[second] };
            total += judge(rows);
            ++m_work;
        }
    };
    Range range;
    if (holdsJoker(open) || !rangeOf(row, known, range)) {
        for (std::size_t first = 0; first < m_unseen.size(); ++first) {
            if (m_used[first])
                continue;
            if (holdsJoker(open)) {
                // Starting after first takes each pair once.
                judgePairs(first, first + 1);
                continue;
            }
            for (std::size_t second = first + 1; second < m_unseen.size(); ++second) {
                if (m_used[second])
                    continue;
                open.add(m_unseen[first]);
                open.add(m_unseen[second]);
                total += finished(board);
                open.size -= 2;
            }
        }
        return total / pairs;
    }
    const bool jokerLeft = m_jokerIndex < m_unseen.size() && !m_used[m_jokerIndex];
    const std::size_t plainLeft = left - (jokerLeft ? 1 : 0);
    std::size_t kept = 0;
    if (range.ordered) {
        const PairTable& table = pairTable(open, row);
        const std::vector<double>* sums = range.capped ? &cappedSums(table.sorted, row, *range.capped, range.cappedRow) : nullptr;
        auto [count, sum] = table.sorted.within(range.low, range.high, sums);
        ++m_work;
        // Pairs holding a card already drawn are taken out, a pair of two drawn cards once.
        for (std::size_t used : m_usedList) {
            if (used == m_jokerIndex)
                continue;
            for (std::size_t other = 0; other < m_unseen.size(); ++other) {
                // Two drawn cards are met from both sides; the pair is taken out only when used is
                // the lower index. With 3 and 7 drawn, it goes at used 3 and is skipped at used 7.
                if (other == used || other == m_jokerIndex || (m_used[other] && other < used))
                    continue;
                const HandRank rank = table.of(used, other);
                if (inRange(rank, range.low, range.high))
                    --count, sum -= cappedWorth(row, rank, range);
            }
        }
        m_work += static_cast<double>(m_usedList.size());
        total = sum + static_cast<double>(count) * range.others;
        kept = count;
    }
    // With 10 cards left, the joker among them, there are 36 plain pairs and 9 with the joker,
    // together the 45 divided by at the end.
    const double plainPairs = static_cast<double>(plainLeft) * static_cast<double>(plainLeft - 1) / 2;
    total += (plainPairs - static_cast<double>(kept)) * m_misset;
    if (jokerLeft)
        judgePairs(m_jokerIndex, 0);
    return total / pairs;
}

double EndgameSearch::finished(const SimBoard& board)
{
    std::array<Outcome, 3> rows;
    for (int row = SHORT; row <= LONG; ++row)
        rows[row] = outcomeOf(board.rows[row], row);
    return judge(rows);
}

// The row must be full, as all capacity cards are read. A joker row gets no strength yet, since
// that depends on the rows around it.
EndgameSearch::Outcome EndgameSearch::outcomeOf(const SimRow& row, int rowIndex)
{
    if (holdsJoker(row))
        return { 0, &jokerRow(row, rowIndex) };
    ++m_work;
    return { HandTables::get().row(row.cards.data(), row.capacity), nullptr };
}

// The outcome of the open row filled by the `index`th unseen card.
EndgameSearch::Outcome EndgameSearch::outcomeWith(const OpenRow& open, std::size_t index) const
{
    if (open.joker)
        return { 0, &open.joker->with[index] };
    if (index != m_jokerIndex)
        return { open.plain->rankWith[index], nullptr };
    return { 0, open.plain->withJoker };
}

// Settles the joker's strength between its neighbours before the order is checked. There is one
// joker, so the neighbours read here are real strengths. With SHORT at 30, LONG at 60 and a rising
// choice, a joker in MIDDLE that can make 20, 50 or 80 becomes 50.
double EndgameSearch::judge(const std::array<Outcome, 3>& rows) const
{
    std::array<HandRank, 3> ranks { rows[SHORT].rank, rows[MIDDLE].rank, rows[LONG].rank };
    for (int row = SHORT; row <= LONG; ++row) {
        if (!rows[row].joker)
            continue;
        const HandRank low = row == SHORT ? LOWEST : ranks[row - 1];
        const HandRank high = row == LONG ? HIGHEST : ranks[row + 1];
        if (!rows[row].joker->best(low, high, ranks[row]))
            return m_misset;
    }
    // Still needed after a joker has been fitted: one in LONG is held against MIDDLE only, and
    // SHORT may still beat MIDDLE. Equal strengths are in order.
    if (ranks[LONG] < ranks[MIDDLE] || ranks[MIDDLE] < ranks[SHORT])
        return m_misset;
    return inOrder(SHORT, ranks[SHORT]) + inOrder(MIDDLE, ranks[MIDDLE]) + inOrder(LONG, ranks[LONG]);
}

EndgameSearch::OpenRow EndgameSearch::openRow(const SimRow& row, int rowIndex)
{
    if (holdsJoker(row))
        return { nullptr, &jokerTable(row, rowIndex) };
    return { &rowTable(row, rowIndex), nullptr };
}

const EndgameSearch::RowTable& EndgameSearch::rowTable(const SimRow& row, int rowIndex)
{
    return cached(m_rowTables, keyOf(row, rowIndex), [&] {
        RowTable table;
        const HandTables& tables = HandTables::get();
        SimRow filled = row;
        ++filled.size;
        table.rankWith.resize(m_unseen.size());
        for (std::size_t index = 0; index < m_unseen.size(); ++index) {
            if (index == m_jokerIndex)
                continue;
            // Overwrites the one open place for each card in turn, so filled stays a full row
            // throughout.
            filled.cards[row.size] = m_unseen[index];
            table.rankWith[index] = tables.row(filled.cards.data(), filled.capacity);
            table.sorted.ranks.push_back(table.rankWith[index]);
        }
        table.sorted.build(m_rowWorth[rowIndex]);
        m_work += static_cast<double>(m_unseen.size());
        if (m_jokerIndex < m_unseen.size()) {
            filled.cards[row.size] = JOKER_ID;
            // The pointer stays good because jokerRow keeps its result in a map of its own for as
            // long as the search lives.
            table.withJoker = &jokerRow(filled, rowIndex);
        }
        return table;
    });
}

const EndgameSearch::PairTable& EndgameSearch::pairTable(const SimRow& row, int rowIndex)
{
    return cached(m_pairTables, keyOf(row, rowIndex), [&] {
        PairTable table;
        const HandTables& tables = HandTables::get();
        const std::size_t count = m_unseen.size();
        table.cards = count;
        // Takes room for the square of the unseen cards: 30 of them make 900 entries, but only 435
        // sorted strengths when none is the joker.
        table.rankWith.resize(count * count);
        SimRow filled = row;
        filled.size += 2;
        for (std::size_t first = 0; first < count; ++first) {
            if (first == m_jokerIndex)
                continue;
            filled.cards[row.size] = m_unseen[first];
            for (std::size_t second = first + 1; second < count; ++second) {
                if (second == m_jokerIndex)
                    continue;
                filled.cards[row.size + 1] = m_unseen[second];
                const HandRank rank = tables.row(filled.cards.data(), filled.capacity);
                table.rankWith[first * count + second] = table.rankWith[second * count + first] = rank;
                table.sorted.ranks.push_back(rank);
            }
        }
        table.sorted.build(m_rowWorth[rowIndex]);
        m_work += static_cast<double>(table.sorted.ranks.size());
        return table;
    });
}

const EndgameSearch::JokerRow& EndgameSearch::jokerRow(const SimRow& row, int rowIndex)
{
    return cached(m_jokerRows, keyOf(row, rowIndex), [&] { return makeJokerRow(row, rowIndex); });
}

const EndgameSearch::JokerTable& EndgameSearch::jokerTable(const SimRow& row, int rowIndex)
{
    return cached(m_jokerTables, keyOf(row, rowIndex), [&] {
        JokerTable table;
        table.with.resize(m_unseen.size());
        SimRow filled = row;
        ++filled.size;
        for (std::size_t index = 0; index < m_unseen.size(); ++index) {
            filled.cards[row.size] = m_unseen[index];
            // Held in the table itself and not in m_jokerRows. The vector is sized beforehand and
            // does not grow, so pointers to its rows stay valid.
            table.with[index] = makeJokerRow(filled, rowIndex);
        }
        return table;
    });
}

EndgameSearch::JokerRow EndgameSearch::makeJokerRow(const SimRow& row, int rowIndex)
{
    JokerRow made;
    made.choice = &m_jokerChoice[rowIndex];
    made.rising = m_choiceRises[rowIndex];
    const HandTables& tables = HandTables::get();
    std::array<CardId, 5> cards = row.cards;
    const int trials = forEachJokerStandIn(cards.data(), row.capacity, tables, [&](HandRank strength) { made.ranks.push_back(strength); });
    std::sort(made.ranks.begin(), made.ranks.end());
    made.ranks.erase(std::unique(made.ranks.begin(), made.ranks.end()), made.ranks.end());
    m_work += trials;
    return made;
}

}
