#include "server/game/ComputerPlayer.h"

#include "server/game/EndgameSearch.h"
#include "server/game/FantasySetting.h"
#include "server/game/KnownFinish.h"
#include "server/game/MissetRisk.h"
#include "server/game/SeedMix.h"
#include "server/game/Simulation.h"

#include <algorithm>
#include <cmath>

namespace server::game {

namespace {

// Opponent finishes simulated to learn what each row of a fantasy-land setting is likely to meet.
constexpr int FANTASY_SAMPLES = 64;

// Boards with up to this many free places get the whole simulation budget.
constexpr int FULL_BUDGET_PLACES = 5;

// A board with this many free places or fewer, one card a turn, is finished by an exact search.
constexpr int ENDGAME_PLACES = 5;
// The same while the joker is on the board or may still come: a row holding it takes several strengths,
// which makes a search of five places take too long.
constexpr int JOKER_ENDGAME_PLACES = 4;

// Looking at one imagined finish costs this many boards beyond those its known finishes search.
constexpr double FINISH_OVERHEAD = 12;
// One card played by the quick policy, in boards: it judges each free row for the card.
constexpr double POLICY_CARD_COST = 8;

// Held against an imagined finish that ends mis-set, beyond its score: knowing every card to come, the
// imagined finish sets rows more safely than a player placing cards one by one can.
constexpr double MISSET_AVERSION = 100;
// In pineapple the card thrown away each turn leaves a player almost as free as one who knows the cards
// to come, so the imagined finishes need less of a margin.
constexpr double PINEAPPLE_MISSET_AVERSION = 24;
// Held against an imagined finish whose cards, played as they come by the quick policy, end mis-set.
constexpr double FRAGILE_AVERSION = 2;
// Imagined finishes with this many free places set all their cards but the last knowing only a few cards
// the last place may get, as a player placing cards as they come must: less sure of a risky setting
// than one knowing every card.
constexpr int HONEST_FEWEST_FREE = 5;
constexpr int HONEST_MOST_FREE = 8;
constexpr std::size_t HONEST_LAST_CARDS = 3;
// Held against each of those last cards (or pairs of a second and a last card, below) that mis-sets the
// finish, beyond its score: the cards before them are still set knowing what comes.
constexpr double HONEST_MISSET_AVERSION = 150;
// Under the joker rules the finishes that know no joker are honest too (a last card is never imagined
// as the joker), and from this many free places on they set all but the last two cards knowing what
// comes, then the second to last knowing only a few cards it may be, each where it is worth most over
// a few cards the last may be.
// Under the default rules this finish's cost in finishes took as many points as its caution saved.
constexpr int JOKER_HONEST_TWO_FEWEST_FREE = 6;
constexpr std::size_t HONEST_SECOND_CARDS = 2;
constexpr std::size_t HONEST_TWO_LAST_CARDS = 2;
// Held against a mis-set in the exact search of the last places, beyond its score, as the imagined
// finishes of the turns before hold it against theirs.
constexpr double ENDGAME_MISSET_AVERSION = 8;

// A seed for this very turn: the round's seed and the cards on the table now.
std::uint64_t turnSeed(const ComputerView& view)
{
    std::uint64_t seed = mix(view.seed);
    auto add = [&](const std::vector<CardId>& ids, std::uint64_t salt) {
        for (CardId id : ids)
            seed = mix(seed ^ (salt << 8 | id));
    };
    for (int row = SHORT; row <= LONG; ++row) {
        add(view.rows[row], 1 + row);
        add(view.opponentRows[row], 4 + row);
    }
    add(view.dealt, 7);
    return seed;
}

struct Candidate {
    SimBoard board;
    TurnPlay play;
    double prior { 0 };
    double total { 0 };
    int samples { 0 };
    double risk { 0 }; // the modelled cost of ending mis-set, in points
    double mean() const { return samples ? total / samples - risk : -1e18; }
};

// The boards whose chance of ending mis-set, played on as the cards come, is modelled: by their free
// places after the move. The imagined finishes know every card to come and hardly see the risk of an
// early placement; the searches of the last places see it themselves.
constexpr int RISK_FEWEST_FREE = 4;
constexpr int RISK_MOST_FREE = 8;
// Held against a candidate, per unit of chance (`aversion`), where its modelled chance passes the
// safest candidate's by more than `margin`.
struct RiskCharge {
    double aversion;
    double margin;
};
// Smaller differences are left to the finishes: played on from the same cards, trading the computer's
// choice for a board only a little safer cost more points than its mis-sets saved.
constexpr RiskCharge RISK_CHARGE { 30, 0.08 };
// Under the joker rules the imagined finishes know every card whenever the joker may be among them, so
// they see less of what an early placement risks and the model weighs more of it: it acts on smaller
// differences, and on the first turn, whose five cards carry most of a board's risk, on every difference
// and more heavily. Under the default rules the same cost more points than its mis-sets saved.
constexpr RiskCharge JOKER_RISK_CHARGE { 30, 0.02 };
constexpr RiskCharge JOKER_FIRST_TURN_RISK_CHARGE { 80, 0 };

// Every way to put the kept cards into the free places (and each discard in pineapple).
std::vector<Candidate> candidatesOf(const ComputerView& view)
{
    const SimBoard start = SimBoard::of(view.rows);
    std::vector<Candidate> candidates;
    const std::size_t choices = view.discards > 0 ? view.dealt.size() : 1;
    for (std::size_t thrown = 0; thrown < choices; ++thrown) {
        std::vector<CardId> kept = view.dealt;
        TurnPlay play;
        if (view.discards > 0) {
            play.discard = dealtCode(kept[thrown]);
            kept.erase(kept.begin() + static_cast<long>(thrown));
        }
        // Counting in base 3 over the kept cards, each digit the row a card goes to.
        int ways = 1;
        for (std::size_t index = 0; index < kept.size(); ++index)
            ways *= 3;
        for (int way = 0; way < ways; ++way) {
            Candidate candidate { start, play };
            bool fits = true;
            for (std::size_t index = 0, digits = static_cast<std::size_t>(way); index < kept.size() && fits; ++index, digits /= 3) {
                const int row = static_cast<int>(digits % 3);
                fits = !candidate.board.rows[row].isFull();
                if (fits) {
                    candidate.board.rows[row].add(kept[index]);
                    candidate.play.added[row].push_back(dealtCode(kept[index]));
                }
            }
            if (fits)
                candidates.push_back(std::move(candidate));
        }
    }
    return candidates;
}

// Whether some cards still to come can fill the free places without a mis-set: searched card by card
// when three places or fewer are left (within a bound on the boards tried), else taken as possible.
bool fillsLegally(const SimBoard& board, const std::vector<CardId>& unseen, std::array<bool, CARD_IDS + 1>& used,
    const ScoreModel& model, int& budget)
{
    int row = SHORT;
    while (row <= LONG && board.rows[row].isFull())
        ++row;
    if (row > LONG) {
        // A joker is tried as every card, so a board with one costs as many boards.
        budget -= board.jokerRow() >= 0 ? CARD_IDS : 1;
        return budget < 0 || !finishBoard(board, model, false).ranks.isMisset();
    }
    for (CardId card : unseen) {
        if (used[card])
            continue;
        SimBoard next = board;
        next.rows[row].add(card);
        used[card] = true;
        const bool found = fillsLegally(next, unseen, used, model, budget);
        used[card] = false;
        if (found)
            return true;
    }
    return false;
}

bool canStillBeSet(const SimBoard& board, const std::vector<CardId>& unseen, const ScoreModel& model)
{
    if (BOARD_SIZE - board.placed() > 3)
        return true;
    std::array<bool, CARD_IDS + 1> used {};
    int budget = 30000;
    return fillsLegally(board, unseen, used, model, budget);
}

class TurnSearch {
public:
    TurnSearch(const ComputerView& view, const ScoreModel& model)
        : m_view(view)
        , m_model(model)
        , m_unseen(view.unseen(model.jokers()))
        , m_seed(turnSeed(view))
        , m_opponent(SimBoard::of(view.opponentRows))
    {
    }

    const std::vector<CardId>& unseen() const { return m_unseen; }
    std::uint64_t seed() const { return m_seed; }

    // Boards looked at so far by the finishes.
    double work() const { return m_work; }

    // One imagined end of the round for `board`, on the `sample`th deal of the unseen cards: this board
    // set as well as it can be knowing the cards it keeps (in pineapple the quick policy chooses what
    // each turn throws away), or with some free places all but its last card or two, the other played
    // by the quick policy as its cards come.
    double finish(const SimBoard& board, int sample)
    {
        const std::vector<CardId>& deck = deal(sample);
        std::size_t next = 0;
        Kept mine;
        if (!keep(board, deck, next, mine))
            return 0;
        FinishJudge judge { m_model, m_view.fantasy };
        judge.theirsInFantasyLand = m_view.opponentFantasy;
        const std::optional<BoardRanks> theirs = opponentOnDeal(sample, deck, next);
        if (theirs)
            judge.theirs = &*theirs;
        m_work += FINISH_OVERHEAD;
        if (setsBeforeLast(board, mine)) {
            // Not knowing its last cards, the finish weighs the risk of its setting itself.
            const std::size_t unknown = unknownCards(board);
            std::array<CardId, std::max(HONEST_LAST_CARDS, HONEST_SECOND_CARDS + HONEST_TWO_LAST_CARDS)> imagined {};
            const std::span<const CardId> drawn(imagined.data(), imaginedCards(mine, unknown, sample, imagined));
            const std::size_t seconds = std::min(HONEST_SECOND_CARDS, drawn.size() / 2);
            const KnownFinish honest = unknown == 2
                ? bestFinishBeforeLastTwo(board, mine.span().first(mine.count - 2), drawn.first(seconds), drawn.subspan(seconds), judge,
                    HONEST_MISSET_AVERSION)
                : bestFinishBeforeLast(board, mine.span().first(mine.count - 1), drawn, judge, HONEST_MISSET_AVERSION);
            m_work += honest.work;
            return honest.value;
        }
        const KnownFinish best = bestKnownFinish(board, mine.span(), judge);
        m_work += best.work;
        if (m_model.pineapple())
            return best.value - (best.misset ? PINEAPPLE_MISSET_AVERSION : 0);
        // The same cards played as they come by the quick policy: a placement that leaves the board
        // easy to mis-set when the cards are not known in advance is held to be worth less.
        SimBoard byPolicy = board;
        std::size_t from = 0;
        completeBoard(byPolicy, deck, from, m_model);
        m_work += POLICY_CARD_COST * static_cast<double>(mine.count);
        const bool fragile = byPolicy.isComplete() && finishBoard(byPolicy, m_model, m_view.fantasy).ranks.isMisset();
        return best.value - (best.misset ? MISSET_AVERSION : 0) - (fragile ? FRAGILE_AVERSION : 0);
    }

    // The other board finished on the `sample`th deal, as the fantasy-land search meets it.
    BoardRanks opponentFinish(int sample, const std::vector<CardId>& excluded)
    {
        std::vector<CardId> deck = deal(sample);
        std::erase_if(deck, [&](CardId card) { return std::find(excluded.begin(), excluded.end(), card) != excluded.end(); });
        return opponentPlayed(deck, 0).value_or(BoardRanks {});
    }

private:
    // The other board played out by the quick policy on the deal from `next` on, when the deal reaches
    // that far. Its player does not know the cards to come either, and may mis-set.
    std::optional<BoardRanks> opponentPlayed(const std::vector<CardId>& deck, std::size_t next)
    {
        SimBoard played = m_opponent;
        completeBoard(played, deck, next, m_model);
        m_work += policyCardCost() * (BOARD_SIZE - m_opponent.placed());
        if (!played.isComplete())
            return std::nullopt;
        return finishBoard(played, m_model, m_view.opponentFantasy).ranks;
    }

    // The other board's finish on the `sample`th deal, played once for every candidate that meets it
    // there: they all keep as many cards of the deal, so the other board gets the same ones.
    std::optional<BoardRanks> opponentOnDeal(int sample, const std::vector<CardId>& deck, std::size_t next)
    {
        const std::size_t index = static_cast<std::size_t>(sample);
        if (m_opponentFinishes.size() <= index)
            m_opponentFinishes.resize(index + 1);
        std::optional<OpponentFinish>& known = m_opponentFinishes[index];
        if (!known || known->from != next)
            known = OpponentFinish { next, opponentPlayed(deck, next) };
        return known->ranks;
    }

    double policyCardCost() const { return POLICY_CARD_COST * (m_model.pineapple() ? 3 : 1); }

    struct Kept {
        std::array<CardId, BOARD_SIZE> cards {};
        std::size_t count { 0 };
        std::span<const CardId> span() const { return { cards.data(), count }; }
    };

    // Whether the finish sets all but its last cards: one card a turn, neither the board nor the cards it
    // knows holding the joker. A row that may hold it takes many strengths, which such a finish pays for
    // card by card: under the joker rules it cost more finishes than it gained.
    bool setsBeforeLast(const SimBoard& board, const Kept& mine) const
    {
        const int free = BOARD_SIZE - board.placed();
        if (m_model.pineapple() || free < HONEST_FEWEST_FREE || free > HONEST_MOST_FREE)
            return false;
        const auto known = mine.span().first(mine.count - unknownCards(board));
        return !m_model.jokers() || (board.jokerRow() < 0 && std::find(known.begin(), known.end(), JOKER_ID) == known.end());
    }

    // How many of the cards to come an honest finish of `board` does not know: under the joker rules the
    // last two where many places are free (with cards enough to imagine), else the last.
    std::size_t unknownCards(const SimBoard& board) const
    {
        const int free = BOARD_SIZE - board.placed();
        return m_model.jokers() && free >= JOKER_HONEST_TWO_FEWEST_FREE && m_unseen.size() >= BOARD_SIZE ? 2 : 1;
    }

    // Cards the `unknown` last free places may get, as far as a player who has seen all the others can
    // tell: drawn for the `sample`th deal from the unseen cards but those and the joker, by drawing again
    // when one of those comes, each other than those drawn before.
    // Returns how many there are: for the last two places, second cards and then last cards.
    std::size_t imaginedCards(const Kept& mine, std::size_t unknown, int sample, std::span<CardId> into) const
    {
        const auto known = mine.cards.begin() + static_cast<long>(mine.count - unknown);
        const std::size_t wanted = unknown == 2 ? HONEST_SECOND_CARDS + HONEST_TWO_LAST_CARDS : HONEST_LAST_CARDS;
        const std::size_t count = std::min(wanted, m_unseen.size() - (mine.count - unknown) - (m_model.jokers() ? 1 : 0));
        std::uint64_t draw = mix(m_seed ^ 0x6a09e667f3bcc909ull) + static_cast<std::uint64_t>(sample) * 0x9e3779b9ull;
        for (std::size_t got = 0; got < count;) {
            const CardId card = m_unseen[mix(draw++) % m_unseen.size()];
            const auto drawn = into.begin() + static_cast<long>(got);
            if (card != JOKER_ID && std::find(mine.cards.begin(), known, card) == known && std::find(into.begin(), drawn, card) == drawn)
                into[got++] = card;
        }
        return count;
    }

    // The cards `board` keeps of those dealt to it from `deck` (from `next` on); false when the deck
    // runs out first.
    bool keep(const SimBoard& board, const std::vector<CardId>& deck, std::size_t& next, Kept& kept) const
    {
        const std::size_t free = static_cast<std::size_t>(BOARD_SIZE - board.placed());
        if (!m_model.pineapple() || board.placed() == 0) {
            if (next + free > deck.size())
                return false;
            std::copy(deck.begin() + static_cast<long>(next), deck.begin() + static_cast<long>(next + free), kept.cards.begin());
            kept.count = free;
            next += free;
            return true;
        }
        SimBoard played = board;
        completeBoard(played, deck, next, m_model);
        if (!played.isComplete())
            return false;
        for (int row = SHORT; row <= LONG; ++row) {
            for (int index = board.rows[row].size; index < played.rows[row].size; ++index)
                kept.cards[kept.count++] = played.rows[row].cards[index];
        }
        return true;
    }

    const std::vector<CardId>& deal(int sample)
    {
        while (static_cast<int>(m_decks.size()) <= sample)
            m_decks.push_back(shuffled(m_unseen, mix(m_seed + m_decks.size())));
        return m_decks[static_cast<std::size_t>(sample)];
    }

    const ComputerView& m_view;
    const ScoreModel& m_model;
    std::vector<CardId> m_unseen;
    std::uint64_t m_seed;
    SimBoard m_opponent;
    std::vector<std::vector<CardId>> m_decks;
    struct OpponentFinish {
        std::size_t from { 0 };
        std::optional<BoardRanks> ranks;
    };
    std::vector<std::optional<OpponentFinish>> m_opponentFinishes; // by deal
    double m_work { 0 };
};

// Successive halving: every survivor gets the same deals, the weaker half drops out after each stage.
// The work is bounded by the boards the finishes look at, not by time, so that a seed replays the
// same on any machine: a first round of two deals each measures what a finish costs here.
const Candidate& bestBySimulation(std::vector<Candidate>& candidates, TurnSearch& search, const ComputerBudget& budget)
{
    std::vector<Candidate*> alive;
    for (Candidate& candidate : candidates)
        alive.push_back(&candidate);
    int stages = 0;
    for (std::size_t count = alive.size(); count > 1; count = (count + 1) / 2)
        ++stages;
    const double start = search.work();
    double finishes = 0;
    auto play = [&](int each) {
        finishes += static_cast<double>(each) * static_cast<double>(alive.size());
        for (Candidate* candidate : alive) {
            for (int sample = candidate->samples; sample < candidate->samples + each; ++sample)
                candidate->total += search.finish(candidate->board, sample);
            candidate->samples += each;
        }
        std::stable_sort(alive.begin(), alive.end(), [](const Candidate* a, const Candidate* b) { return a->mean() > b->mean(); });
    };
    play(2);
    auto perFinish = [&] { return std::max(1.0, (search.work() - start) / finishes); };
    // A finish costs more the more places it fills: fewer of them where many places are free.
    const int free = BOARD_SIZE - candidates.front().board.placed();
    int simulations = free > FULL_BUDGET_PLACES ? budget.simulations * FULL_BUDGET_PLACES / free : budget.simulations;
    simulations = std::min(simulations, static_cast<int>(budget.work / perFinish()));
    const int perStage = std::max(1, simulations / std::max(1, stages));
    while (alive.size() > 1) {
        const int each = std::max(2, perStage / static_cast<int>(alive.size()));
        // What a finish costs so far: deals that bring the joker cost more than those that do not.
        if (search.work() - start + perFinish() * each * static_cast<double>(alive.size()) > budget.work)
            break;
        play(each);
        alive.resize((alive.size() + 1) / 2);
    }
    return *alive.front();
}

// What each row strength is worth against the other board's likely finishes (the cards in `excluded`
// kept out of them): its royalty and the row points it wins or loses on average.
RowWorth rowWorthAgainstOpponent(const ScoreModel& model, TurnSearch& search, const std::vector<CardId>& excluded)
{
    const HandTables& tables = HandTables::get();
    std::array<std::vector<int>, 3> below;
    for (auto& counts : below)
        counts.assign(tables.rankCount() + 1, 0);
    for (int sample = 0; sample < FANTASY_SAMPLES; ++sample) {
        const BoardRanks theirs = search.opponentFinish(sample, excluded);
        for (int row = SHORT; row <= LONG; ++row)
            ++below[row][theirs.rows[row] + 1];
    }
    RowWorth worth;
    for (int row = SHORT; row <= LONG; ++row) {
        worth[row].resize(tables.rankCount());
        int beaten = 0;
        for (std::size_t rank = 0; rank < tables.rankCount(); ++rank) {
            beaten += below[row][rank];
            const int tied = below[row][rank + 1];
            const double chance = (beaten + 0.5 * tied) / FANTASY_SAMPLES;
            worth[row][rank] = model.royalty(row, static_cast<HandRank>(rank)) + model.win() * (2 * chance - 1);
        }
    }
    return worth;
}

TurnPlay setFantasyHand(const ComputerView& view, const ScoreModel& model, TurnSearch& search)
{
    const RowWorth worth = rowWorthAgainstOpponent(model, search, view.dealt);
    const FantasySetting setting = setWholeHand(view.dealt, worth, model);
    TurnPlay play;
    for (int row = SHORT; row <= LONG; ++row) {
        for (CardId card : setting.rows[row])
            play.added[row].push_back(dealtCode(card));
    }
    if (setting.discard)
        play.discard = dealtCode(*setting.discard);
    if (setting.jokerCard)
        play.jokerValue = dealtCode(*setting.jokerCard);
    return play;
}

// The candidate's play, with the card a joker stands as once the board is complete.
TurnPlay playOf(const Candidate& best, const ScoreModel& model, const ComputerView& view)
{
    TurnPlay play = best.play;
    if (best.board.isComplete() && best.board.jokerRow() >= 0)
        play.jokerValue = dealtCode(finishBoard(best.board, model, view.fantasy).jokerCard);
    return play;
}

// Each candidate's modelled chance of ending mis-set, where it passes the safest candidate's by more than
// the rules' margin, held against it: only where the model applies.
void holdRiskAgainst(std::vector<Candidate>& candidates, const std::vector<CardId>& unseen, const ScoreModel& model, bool firstTurn)
{
    const int free = static_cast<int>(BOARD_SIZE) - candidates.front().board.placed();
    if (model.pineapple() || free < RISK_FEWEST_FREE || free > RISK_MOST_FREE)
        return;
    std::vector<double> chances;
    for (const Candidate& candidate : candidates)
        chances.push_back(missetRisk(candidate.board, unseen, model));
    const double safest = *std::min_element(chances.begin(), chances.end());
    const RiskCharge charge = !model.jokers() ? RISK_CHARGE : firstTurn ? JOKER_FIRST_TURN_RISK_CHARGE : JOKER_RISK_CHARGE;
    for (std::size_t index = 0; index < candidates.size(); ++index)
        candidates[index].risk = charge.aversion * std::max(0.0, chances[index] - safest - charge.margin);
}

// The most free places the exact search of the end game takes on.
int endgamePlaces(const ComputerView& view, const TurnSearch& search)
{
    const std::vector<CardId>& unseen = search.unseen();
    const bool joker = std::find(unseen.begin(), unseen.end(), JOKER_ID) != unseen.end()
        || std::find(view.dealt.begin(), view.dealt.end(), JOKER_ID) != view.dealt.end() || SimBoard::of(view.rows).jokerRow() >= 0;
    return joker ? JOKER_ENDGAME_PLACES : ENDGAME_PLACES;
}

// The placement of a single card that is worth most when the board's last places are searched exactly:
// for every candidate, each card that may come next (cards that no finish tells apart searched once), in
// an order drawn from the turn's seed. Should the budget run out first, the cards searched so far stand
// for all of them.
TurnPlay playEndgame(const ComputerView& view, const ScoreModel& model, TurnSearch& search, std::vector<Candidate>& candidates,
    const ComputerBudget& budget)
{
    const RowWorth worth = rowWorthAgainstOpponent(model, search, {});
    EndgameSearch endgame(model, worth, search.unseen(), ENDGAME_MISSET_AVERSION);
    std::vector<double> totals(candidates.size(), 0);
    if (candidates.front().board.isComplete()) {
        for (std::size_t index = 0; index < candidates.size(); ++index)
            totals[index] = endgame.expected(candidates[index].board);
    } else {
        std::vector<EndgameSearch::Draw> draws = endgame.draws(SimBoard::of(view.rows));
        for (std::size_t last = draws.size(); last > 1; --last)
            std::swap(draws[last - 1], draws[mix(search.seed() + last) % last]);
        std::size_t searched = 0;
        while (searched < draws.size()) {
            const double before = endgame.work();
            const EndgameSearch::Draw& draw = draws[searched++];
            for (std::size_t index = 0; index < candidates.size(); ++index)
                totals[index] += static_cast<double>(draw.alike) * endgame.expectedAfter(candidates[index].board, draw.index);
            if (endgame.work() + (endgame.work() - before) > budget.work)
                break;
        }
        // Searched in part, a board past saving may look no worse than one that is not.
        if (searched < draws.size()) {
            for (std::size_t index = 0; index < candidates.size(); ++index) {
                if (!canStillBeSet(candidates[index].board, search.unseen(), model))
                    totals[index] = -1e18;
            }
        }
    }
    const auto best = std::max_element(totals.begin(), totals.end()) - totals.begin();
    return playOf(candidates[static_cast<std::size_t>(best)], model, view);
}

}

TurnPlay chooseComputerTurn(const ComputerView& view, const ScoringRules& rules, const ComputerBudget& given)
{
    const ScoreModel model(rules, view.lastRound);
    TurnSearch search(view, model);
    if (view.placed() == 0 && view.dealt.size() >= BOARD_SIZE)
        return setFantasyHand(view, model, search);
    // In pineapple the wider first turn wins points but leaves noticeably more boards mis-set.
    const ComputerBudget budget = view.placed() == 0 && !model.pineapple() ? given.forFirstTurn() : given;
    std::vector<Candidate> candidates = candidatesOf(view);
    if (candidates.empty())
        return {};
    if (view.discards == 0 && view.dealt.size() == 1 && static_cast<int>(BOARD_SIZE - view.placed()) <= endgamePlaces(view, search))
        return playEndgame(view, model, search, candidates, budget);
    // Never leave the board past saving while some placement keeps it.
    std::vector<bool> savable(candidates.size());
    for (std::size_t index = 0; index < candidates.size(); ++index)
        savable[index] = canStillBeSet(candidates[index].board, search.unseen(), model);
    if (std::find(savable.begin(), savable.end(), true) != savable.end()) {
        std::vector<Candidate> kept;
        for (std::size_t index = 0; index < candidates.size(); ++index) {
            if (savable[index])
                kept.push_back(std::move(candidates[index]));
        }
        candidates = std::move(kept);
    }
    // A made hand above a weaker row is how most mis-sets begin. The modelled chance of ending mis-set
    // weighs that danger outside pineapple; in pineapple, which has no such model, such a placement is
    // kept only when every placement makes one.
    if (model.pineapple()) {
        std::vector<Candidate> ordered;
        for (const Candidate& candidate : candidates) {
            if (madeHandsInOrder(candidate.board, model))
                ordered.push_back(candidate);
        }
        if (!ordered.empty())
            candidates = std::move(ordered);
    }
    for (Candidate& candidate : candidates)
        candidate.prior = boardPromise(candidate.board, model);
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.prior > b.prior; });
    if (candidates.size() > static_cast<std::size_t>(std::max(1, budget.candidates)))
        candidates.resize(static_cast<std::size_t>(std::max(1, budget.candidates)));
    holdRiskAgainst(candidates, search.unseen(), model, view.placed() == 0);
    const Candidate& best = candidates.size() == 1 ? candidates.front() : bestBySimulation(candidates, search, budget);
    return playOf(best, model, view);
}

TurnPlay chooseComputerTurn(const TarrowindHand& hand, bool fantasy, const ScoringRules& rules)
{
    std::uint64_t seed = 1469598103934665603ull;
    for (char byte : hand.serialize())
        seed = (seed ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    return chooseComputerTurn(computerView(hand, fantasy, rules, seed), rules);
}

TurnOutcome playComputerTurns(const Game& stored, const ScoringRules& rules, std::uint64_t seed,
    const std::string& computer, const ComputerBudget& budget)
{
    TurnOutcome outcome { TurnVerdict::ACCEPTED, stored, std::nullopt, {} };
    while (outcome.game.isPlaying() && outcome.game.m_whosTurn == computer) {
        const TarrowindHand* hand = outcome.game.hand(computer);
        if (!hand || hand->m_playableCards.empty())
            break;
        const TurnPlay play = chooseComputerTurn(computerView(outcome.game, rules, computer, seed), rules, budget);
        TurnOutcome next = playTurn(outcome.game, rules, seed, computer, play);
        if (next.verdict != TurnVerdict::ACCEPTED)
            return next;
        outcome = std::move(next);
    }
    return outcome;
}

}
