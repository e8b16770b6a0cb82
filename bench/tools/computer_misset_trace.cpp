// Traces where the computer's boards that end mis-set were doomed. Plays seeded rounds of the computer
// against the earlier heuristic under one rules set (seeds apart from the match's and the positions
// tool's) and, for every board that ends mis-set and every CONTROL-th board that does not, goes back
// over each of the computer's placements on it and judges every placement it could have made:
//   - its safe chance: how likely the board ends mis-set when the rest is played as safely as may be,
//     the cards coming one at a time from those unseen. Exact from five free places down (the end-game
//     search with no row worth and a huge mis-set aversion); above that, the mean over deals of the
//     unseen cards, each card put where the learned model sees the least chance while more than five
//     places are free, the card at five free places where the exact chance after it is least;
//   - the same safe chance with the cards above five free places placed by the computer itself,
//     playing by rules in which nothing but a mis-set counts (no row points, scoop or royalties);
//   - the learned model's chance (`missetRisk`);
//   - for the placement chosen and the safest ones, the chance and the round's points when the computer
//     plays on from there against the heuristic, on re-dealt cards (the same re-deals for each);
//   - the simulation's mean of the placements the computer simulates, worked out again here from the
//     same pieces on deals of this tool's own (its own figures live inside its turn and are not read).
//
// Usage: computer_misset_trace --out FILE [--rounds N] [--threads T] [--rules NAME] [--control K]
//     [--samples M] [--first-samples M] [--redeals R] [--first-deal D] [--check] [--first-study]
// (--check also judges boards with six free places with their next card set exactly, to measure what
// the learned model's placements cost the safe chance; --first-study judges only the first turn, of
// every board, and plays on from each of the placements the computer keeps)
// writes one line per placement judged (see `Tracer`), the boards' weights (1 for a mis-set
// board, K for a control board) letting the lines stand for all boards played.

#include "MatchGame.h"
#include "Options.h"
#include "RowText.h"

#include "server/game/EndgameSearch.h"
#include "server/game/MissetRisk.h"
#include "server/game/SeedMix.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace bench;

namespace {

// The trace's seeds, far from the match's and the positions tool's.
constexpr std::uint64_t TRACE_SEEDS = 0x7ace5eed000000ull;

// Held against a mis-set by the safe play: so large that only the chance of one counts.
constexpr double SAFE_AVERSION = 1e6;
// The safe chance is searched exactly with this many free places or fewer: the search of five takes
// some 25 ms, of four 1 ms.
constexpr int EXACT_FREE = 5;
// The first turn's safest placements judged again.
constexpr std::size_t FIRST_REJUDGED = 8;

std::string rowText(const SimRow& row)
{
    return bench::rowText(row, [](CardId card) { return dealtCode(card); });
}

std::string boardText(const SimBoard& board)
{
    return rowText(board.rows[SHORT]) + "|" + rowText(board.rows[MIDDLE]) + "|" + rowText(board.rows[LONG]);
}

int freePlaces(const SimBoard& board) { return static_cast<int>(BOARD_SIZE) - board.placed(); }

std::array<std::vector<CardId>, 3> rowsOf(const SimBoard& board)
{
    std::array<std::vector<CardId>, 3> rows;
    for (int row = SHORT; row <= LONG; ++row)
        rows[row].assign(board.rows[row].cards.begin(), board.rows[row].cards.begin() + board.rows[row].size);
    return rows;
}

// The rules with every point but the mis-set's taken away: the computer playing by them cares only
// for keeping its board in order.
ScoringRules safetyRules(const std::string& name)
{
    nlohmann::json rules = nlohmann::json::parse(builtinRules(name));
    for (auto& [key, value] : rules.items()) {
        if (key == "m_win" || key == "m_scoop" || key.rfind("m_Long", 0) == 0 || key.rfind("m_Middle", 0) == 0)
            value = 0;
        else if (key.rfind("m_Short", 0) == 0 && value.is_object()) {
            for (auto& [rank, points] : value.items())
                points = 0;
        }
    }
    rules["m_fantasyLand"] = false;
    return ScoringRules::read(rules.dump()).value();
}

// How likely a board ends mis-set under the safest play, as described at the top.
class SafeChance {
public:
    SafeChance(const ScoringRules& rules, const std::string& name)
        : m_model(rules, true)
        , m_safetyRules(safetyRules(name))
    {
        const std::size_t ranks = HandTables::get().rankCount();
        for (auto& row : m_zero)
            row.assign(ranks, 0.0);
        BoardRanks misset;
        misset.rows[SHORT] = 1;
        m_missetValue = m_model.ownWorth(misset, false) - SAFE_AVERSION;
    }

    double exact(SimBoard board, const std::vector<CardId>& unseen) const
    {
        if (board.isComplete())
            return finishBoard(board, m_model, false).ranks.isMisset() ? 1.0 : 0.0;
        EndgameSearch search(m_model, m_zero, unseen, SAFE_AVERSION);
        return search.expected(board) / m_missetValue;
    }

    // Exact at five free places or fewer, else the mean of `samples` safe plays on deals from `seed`.
    double of(const SimBoard& board, const std::vector<CardId>& unseen, int samples, std::uint64_t seed) const
    {
        if (freePlaces(board) <= EXACT_FREE)
            return exact(board, unseen);
        double total = 0;
        for (int sample = 0; sample < samples; ++sample)
            total += played(board, shuffled(unseen, mix(seed + static_cast<std::uint64_t>(sample))));
        return total / samples;
    }

    // One safe play of `board` (six free places or more) on the cards in `deck`'s order: above five free
    // places each card put where the learned chance is least, at five where the exact chance after it is
    // least, that chance the play's.
    double played(SimBoard board, const std::vector<CardId>& deck) const
    {
        std::size_t next = 0;
        while (freePlaces(board) >= EXACT_FREE) {
            const CardId card = deck[next++];
            const std::vector<CardId> rest(deck.begin() + static_cast<long>(next), deck.end());
            double least = 2;
            SimBoard best = board;
            for (int row = SHORT; row <= LONG; ++row) {
                if (board.rows[row].isFull())
                    continue;
                SimBoard tried = board;
                tried.rows[row].add(card);
                const double risk = freePlaces(tried) >= EXACT_FREE ? missetRisk(tried, rest, m_model) : exact(tried, rest);
                if (risk < least)
                    least = risk, best = tried;
            }
            board = best;
            if (freePlaces(board) < EXACT_FREE)
                return least;
        }
        return 1;
    }

    // The same as `of` above five free places, each card there placed by the computer playing for
    // nothing but an ordered board (`view` gives what it sees of the other board).
    double byComputer(const SimBoard& board, const std::vector<CardId>& unseen, const ComputerView& view, int samples, std::uint64_t seed) const
    {
        double total = 0;
        for (int sample = 0; sample < samples; ++sample) {
            const std::vector<CardId> deck = shuffled(unseen, mix(seed + static_cast<std::uint64_t>(sample)));
            SimBoard now = board;
            std::size_t next = 0;
            while (freePlaces(now) > EXACT_FREE) {
                ComputerView turn = view;
                turn.rows = rowsOf(now);
                turn.dealt = { deck[next++] };
                turn.seed = mix(seed ^ static_cast<std::uint64_t>(sample) << 20 ^ next);
                const TurnPlay play = chooseComputerTurn(turn, m_safetyRules);
                for (int row = SHORT; row <= LONG; ++row) {
                    if (!play.added[row].empty())
                        now.rows[row].add(turn.dealt.front());
                }
            }
            total += played(now, std::vector<CardId>(deck.begin() + static_cast<long>(next), deck.end()));
        }
        return total / samples;
    }

    // A check of the learned model's placements above five free places: at six free places, the mean
    // over the same deals as `of` of the card put where the exact chance after it is least.
    double deeperAtSix(const SimBoard& board, const std::vector<CardId>& unseen, int samples, std::uint64_t seed) const
    {
        double total = 0;
        for (int sample = 0; sample < samples; ++sample) {
            const std::vector<CardId> deck = shuffled(unseen, mix(seed + static_cast<std::uint64_t>(sample)));
            const std::vector<CardId> rest(deck.begin() + 1, deck.end());
            double least = 1;
            for (int row = SHORT; row <= LONG; ++row) {
                if (board.rows[row].isFull())
                    continue;
                SimBoard tried = board;
                tried.rows[row].add(deck.front());
                least = std::min(least, exact(tried, rest));
            }
            total += least;
        }
        return total / samples;
    }

    const ScoreModel& model() const { return m_model; }

private:
    ScoreModel m_model; // no fantasy land: only the mis-set counts
    ScoringRules m_safetyRules;
    RowWorth m_zero;
    double m_missetValue { -1 };
};

// What the computer's simulation makes of a placement, worked out again here from the same pieces (its
// own figures live inside its turn): the mean over imagined finishes of the round, this board's free
// places set knowing all cards but the last when 5-8 are free, the other board played by the quick
// policy, each mis-set held against the finish as the computer holds it. The deals are this tool's own,
// so the figure is the computer's estimate, not its very number.
constexpr int SIMULATED_FINISHES = 3000;
constexpr double IMAGINED_MISSET_AVERSION = 100; // as the computer's MISSET_AVERSION
constexpr double IMAGINED_LAST_MISSET_AVERSION = 150; // as its HONEST_MISSET_AVERSION
constexpr std::size_t IMAGINED_LAST_CARDS = 3;

double simulatedMean(const SimBoard& board, const ComputerView& view, const ScoreModel& model, const std::vector<CardId>& unseen, std::uint64_t seed)
{
    const std::size_t free = static_cast<std::size_t>(freePlaces(board));
    const SimBoard opponent = SimBoard::of(view.opponentRows);
    double total = 0;
    for (int sample = 0; sample < SIMULATED_FINISHES; ++sample) {
        const std::vector<CardId> deck = shuffled(unseen, mix(seed + static_cast<std::uint64_t>(sample)));
        std::size_t next = free;
        SimBoard theirs = opponent;
        completeBoard(theirs, deck, next, model);
        FinishJudge judge { model, false };
        judge.theirsInFantasyLand = view.opponentFantasy;
        BoardRanks theirRanks;
        if (theirs.isComplete()) {
            theirRanks = finishBoard(theirs, model, view.opponentFantasy).ranks;
            judge.theirs = &theirRanks;
        }
        const std::span<const CardId> mine(deck.data(), free);
        if (free >= 5 && free <= 8) {
            std::array<CardId, IMAGINED_LAST_CARDS> last {};
            std::size_t got = 0;
            for (std::uint64_t draw = mix(seed ^ static_cast<std::uint64_t>(sample)); got < last.size(); ++draw) {
                const CardId card = unseen[mix(draw) % unseen.size()];
                if (std::find(mine.begin(), mine.end() - 1, card) == mine.end() - 1 && std::find(last.begin(), last.begin() + static_cast<long>(got), card) == last.begin() + static_cast<long>(got))
                    last[got++] = card;
            }
            total += bestFinishBeforeLast(board, mine.first(free - 1), last, judge, IMAGINED_LAST_MISSET_AVERSION).value;
        } else {
            const KnownFinish best = bestKnownFinish(board, mine, judge);
            total += best.value - (best.misset ? IMAGINED_MISSET_AVERSION : 0);
        }
    }
    return total / SIMULATED_FINISHES;
}

// One placement the computer could have made, and what it may be judged by.
struct Candidate {
    SimBoard board;
    TurnPlay play;
    double promise { 0 };
    int promiseRank { 0 }; // 0 the most promising, as the computer orders them
    bool chosen { false };
    double learned { -1 }; // the learned model's chance, -1 where it does not apply
    double safe { -1 };
    double ownChance { -1 }; // sampled under the computer's play, -1 when not played on
    double ownPoints { 0 };
    bool rejudged { false }; // on the first turn: judged again on more deals
    double simulated { 0 }; // the simulation's mean, where the computer simulates (5-8 free places after)
    bool simulatedSet { false };
    double byComputer { -1 }; // the safe chance with the computer placing the cards above five free places
    double deeper { -1 }; // with --check: the safe chance at six free places, its next card set exactly
};

std::vector<Candidate> candidatesOf(const ComputerView& view)
{
    const SimBoard start = SimBoard::of(view.rows);
    std::vector<Candidate> candidates;
    int ways = 1;
    for (std::size_t index = 0; index < view.dealt.size(); ++index)
        ways *= 3;
    for (int way = 0; way < ways; ++way) {
        Candidate candidate { start, {} };
        bool fits = true;
        for (std::size_t index = 0, digits = static_cast<std::size_t>(way); index < view.dealt.size() && fits; ++index, digits /= 3) {
            const int row = static_cast<int>(digits % 3);
            fits = !candidate.board.rows[row].isFull();
            if (fits) {
                candidate.board.rows[row].add(view.dealt[index]);
                candidate.play.added[row].push_back(dealtCode(view.dealt[index]));
            }
        }
        if (fits)
            candidates.push_back(std::move(candidate));
    }
    return candidates;
}

SimBoard boardAfter(const ComputerView& view, const TurnPlay& play)
{
    std::array<std::vector<CardId>, 3> rows = view.rows;
    for (int row = SHORT; row <= LONG; ++row) {
        for (const std::string& code : play.added[row])
            rows[row].push_back(*parseDealtId(code));
    }
    return SimBoard::of(rows);
}

bool sameBoard(const SimBoard& a, const SimBoard& b)
{
    for (int row = SHORT; row <= LONG; ++row) {
        std::vector<CardId> left(a.rows[row].cards.begin(), a.rows[row].cards.begin() + a.rows[row].size);
        std::vector<CardId> right(b.rows[row].cards.begin(), b.rows[row].cards.begin() + b.rows[row].size);
        std::sort(left.begin(), left.end());
        std::sort(right.begin(), right.end());
        if (left != right)
            return false;
    }
    return true;
}


// The rest of the round from a decision, on one re-deal of the cards neither player has seen: the
// computer plays its board on as in a match, the heuristic the other board.
struct Replay {
    bool misset { false };
    double points { 0 }; // the round's, fantasy land counted as the computer counts it
};

Replay replayFrom(const SimBoard& mine, const ComputerView& view, const ScoringRules& rules, std::uint64_t seed)
{
    const ScoreModel model(rules, view.lastRound);
    std::array<std::vector<CardId>, 3> rows = rowsOf(mine);
    TarrowindHand theirs;
    for (int row = SHORT; row <= LONG; ++row) {
        for (CardId card : view.opponentRows[row])
            theirs.m_rows[row].push_back(dealtCode(card));
    }
    // The opponent's hand counts its dealt cards through its card orders: those already on its board.
    theirs.m_cardOrders.emplace();
    int order = 0;
    for (const std::string& code : theirs.boardCodes())
        (*theirs.m_cardOrders)[code] = ++order;
    ComputerView after = view;
    after.rows = rows;
    after.dealt.clear();
    const std::vector<CardId> deck = shuffled(after.unseen(rules.jokers()), seed);
    std::size_t next = 0;
    bool theirTurn = true;
    auto placed = [&] { return rows[SHORT].size() + rows[MIDDLE].size() + rows[LONG].size(); };
    int turns = 0;
    while ((placed() < BOARD_SIZE || !theirs.isComplete()) && ++turns < 64) {
        if (theirTurn && !theirs.isComplete()) {
            const TurnShape shape = nextTurnShape(theirs, view.opponentFantasy, rules.pineapple());
            for (std::size_t index = 0; index < shape.cards; ++index) {
                const std::string code = dealtCode(deck[next++]);
                theirs.m_playableCards.push_back(code);
                (*theirs.m_cardOrders)[code] = ++order;
            }
            const TurnPlay play = heuristic::chooseHeuristicTurn(theirs, view.opponentFantasy, rules);
            for (int row = SHORT; row <= LONG; ++row) {
                for (const std::string& code : play.added[row])
                    theirs.m_rows[row].push_back(code);
            }
            theirs.m_playableCards.clear();
        } else if (!theirTurn && placed() < BOARD_SIZE) {
            ComputerView turn = view;
            turn.rows = rows;
            turn.dealt = { deck[next++] };
            for (int row = SHORT; row <= LONG; ++row) {
                turn.opponentRows[row].clear();
                for (const std::string& code : theirs.m_rows[row])
                    turn.opponentRows[row].push_back(*parseDealtId(code));
            }
            turn.seed = mix(seed ^ static_cast<std::uint64_t>(turns));
            const TurnPlay play = chooseComputerTurn(turn, rules);
            for (int row = SHORT; row <= LONG; ++row) {
                for (const std::string& code : play.added[row])
                    rows[row].push_back(*parseDealtId(code));
            }
        }
        theirTurn = !theirTurn;
    }
    const FinishedBoard own = finishBoard(SimBoard::of(rows), model, false);
    std::array<std::vector<CardId>, 3> theirRows;
    for (int row = SHORT; row <= LONG; ++row) {
        for (const std::string& code : theirs.m_rows[row])
            theirRows[row].push_back(*parseDealtId(code));
    }
    const FinishedBoard other = finishBoard(SimBoard::of(theirRows), model, view.opponentFantasy);
    return { own.ranks.isMisset(), model.value(own.ranks, false, other.ranks, view.opponentFantasy) };
}

struct Settings {
    std::string rules { "Default" };
    int rounds { 1000 };
    int threads { 4 };
    int control { 10 };
    int samples { 24 }; // safe plays per board above five free places
    int firstSamples { 8 }; // the same for the first turn's many placements
    int redeals { 8 };
    int firstDeal { 0 };
    bool check { false }; // also the deeper safe chance of boards with six free places
    // Only the first turn of every board, each of the placements the computer keeps judged in full.
    bool firstStudy { false };
};

// A decision of the computer's, as it was seen.
struct Decision {
    ComputerView view;
    TurnPlay play;
};

// Judges every placement of each decision of the boards it is told to, as lines of text:
// deal seat round decision free_before free_after misset weight index chosen promise_rank kept
// rejudged learned safe own_chance own_points board deeper by_computer simulated_mean ("-" for none)
class Tracer : public MatchWatcher {
public:
    Tracer(const ScoringRules& rules, const Settings& settings, int deal, bool newFirst)
        : m_rules(rules)
        , m_settings(settings)
        , m_safe(rules, settings.rules)
        , m_deal(deal)
        , m_seat(newFirst ? 0 : 1)
    {
    }

    void turnChosen(const Game&, const ComputerView& view, const TurnPlay& play) override
    {
        if (view.fantasy)
            return;
        m_decisions.push_back({ view, play });
    }

    void roundEnded(const Game& game) override
    {
        const bool misset = evaluateBoard(*game.hand(NEW)).value().isMisset();
        const int weight = misset || m_settings.firstStudy ? 1 : m_settings.control;
        const bool traced = misset || m_settings.firstStudy || mix(TRACE_SEEDS ^ static_cast<std::uint64_t>(m_deal * 4 + m_seat) << 8 ^ static_cast<std::uint64_t>(game.round())) % static_cast<std::uint64_t>(m_settings.control) == 0;
        ++m_boards;
        m_missets += misset ? 1 : 0;
        if (traced) {
            const std::size_t judged = m_settings.firstStudy ? std::min<std::size_t>(1, m_decisions.size()) : m_decisions.size();
            for (std::size_t index = 0; index < judged; ++index)
                judge(game.round(), static_cast<int>(index), m_decisions[index], misset, weight);
        }
        m_decisions.clear();
    }

    const std::string& lines() const { return m_lines; }
    int boards() const { return m_boards; }
    int missets() const { return m_missets; }

private:
    void judge(int round, int number, const Decision& decision, bool misset, int weight)
    {
        const ComputerView& view = decision.view;
        const bool first = view.placed() == 0;
        const std::vector<CardId> unseen = view.unseen(m_rules.jokers());
        std::vector<Candidate> candidates = candidatesOf(view);
        const SimBoard chosen = boardAfter(view, decision.play);
        const std::uint64_t seed = mix(TRACE_SEEDS ^ view.seed ^ static_cast<std::uint64_t>(number) << 40);
        for (Candidate& candidate : candidates) {
            candidate.chosen = sameBoard(candidate.board, chosen);
            candidate.promise = boardPromise(candidate.board, m_safe.model());
            const int free = freePlaces(candidate.board);
            if (free >= 4 && free <= 8)
                candidate.learned = missetRisk(candidate.board, unseen, m_safe.model());
            // The same deals for every placement of the decision, so that they are compared fairly.
            candidate.safe = m_safe.of(candidate.board, unseen, first ? m_settings.firstSamples : m_settings.samples, seed);
            if (m_settings.check && free == EXACT_FREE + 1)
                candidate.deeper = m_safe.deeperAtSix(candidate.board, unseen, m_settings.samples, seed);
        }
        std::vector<std::size_t> order(candidates.size());
        for (std::size_t index = 0; index < order.size(); ++index)
            order[index] = index;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return candidates[a].promise > candidates[b].promise; });
        for (std::size_t rank = 0; rank < order.size(); ++rank)
            candidates[order[rank]].promiseRank = static_cast<int>(rank);
        const int keptCount = first ? ComputerBudget {}.firstCandidates : ComputerBudget {}.candidates;
        // The first turn's many placements are judged on few deals: the safest of them and the chosen
        // one are judged again on more, fresh deals, so that the least of many noisy chances does not
        // pass for the safest. So is the safest of those the computer keeps.
        if (first) {
            std::vector<std::size_t> bySafety(candidates.size());
            for (std::size_t index = 0; index < bySafety.size(); ++index)
                bySafety[index] = index;
            std::stable_sort(bySafety.begin(), bySafety.end(), [&](std::size_t a, std::size_t b) { return candidates[a].safe < candidates[b].safe; });
            bool keptSeen = false;
            for (std::size_t rank = 0; rank < bySafety.size(); ++rank) {
                Candidate& candidate = candidates[bySafety[rank]];
                const bool firstKept = !keptSeen && candidate.promiseRank < keptCount;
                keptSeen = keptSeen || firstKept;
                const bool studied = m_settings.firstStudy && candidate.promiseRank < keptCount;
                if (rank < FIRST_REJUDGED || candidate.chosen || firstKept || studied) {
                    candidate.safe = m_safe.of(candidate.board, unseen, 2 * m_settings.samples, mix(seed ^ 0xf00dull));
                    candidate.rejudged = true;
                }
            }
        }
        // What the simulation makes of the placements it would weigh.
        const ScoreModel model(m_rules, view.lastRound);
        for (Candidate& candidate : candidates) {
            const int free = freePlaces(candidate.board);
            if (free >= EXACT_FREE && free <= 8 && (!first || candidate.rejudged)) {
                candidate.simulated = simulatedMean(candidate.board, view, model, unseen, mix(seed ^ 0x5151ull));
                candidate.simulatedSet = true;
            }
        }
        // The safe chance again with the computer placing the cards above five free places.
        for (Candidate& candidate : candidates) {
            if (freePlaces(candidate.board) > EXACT_FREE && (!first || (candidate.rejudged && !(m_settings.firstStudy && candidate.promiseRank < keptCount && !candidate.chosen))))
                candidate.byComputer = m_safe.byComputer(candidate.board, unseen, view, m_settings.samples, first ? mix(seed ^ 0xf00dull) : seed);
        }
        // Played on: the chosen placement and the safest one (on the first turn, also the safest of
        // those the computer keeps); every placement of a single card.
        std::vector<bool> replayed(candidates.size(), !first);
        auto safest = [&](int keptOnly) {
            std::size_t best = candidates.size();
            for (std::size_t index = 0; index < candidates.size(); ++index) {
                if (keptOnly && candidates[index].promiseRank >= keptOnly)
                    continue;
                if (first && !candidates[index].rejudged)
                    continue;
                if (best == candidates.size() || candidates[index].safe < candidates[best].safe)
                    best = index;
            }
            return best;
        };
        if (first) {
            replayed[safest(0)] = true;
            replayed[safest(keptCount)] = true;
            for (std::size_t index = 0; index < candidates.size(); ++index)
                replayed[index] = replayed[index] || candidates[index].chosen || (m_settings.firstStudy && candidates[index].promiseRank < keptCount);
        }
        for (std::size_t index = 0; index < candidates.size(); ++index) {
            if (!replayed[index] || m_settings.redeals == 0)
                continue;
            int missed = 0;
            double points = 0;
            for (int redeal = 0; redeal < m_settings.redeals; ++redeal) {
                const Replay replay = replayFrom(candidates[index].board, view, m_rules, mix(seed + 0x51ull * static_cast<std::uint64_t>(redeal + 1)));
                missed += replay.misset ? 1 : 0;
                points += replay.points;
            }
            candidates[index].ownChance = static_cast<double>(missed) / m_settings.redeals;
            candidates[index].ownPoints = points / m_settings.redeals;
        }
        const int freeBefore = static_cast<int>(BOARD_SIZE - view.placed());
        for (std::size_t index = 0; index < candidates.size(); ++index) {
            const Candidate& candidate = candidates[index];
            char line[512];
            std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %zu %d %d %d %d %.4f %.4f %.4f %.3f %s %.4f %.4f %s\n", m_deal, m_seat, round, number,
                freeBefore, freePlaces(candidate.board), misset ? 1 : 0, weight, index, candidate.chosen ? 1 : 0, candidate.promiseRank,
                candidate.promiseRank < keptCount ? 1 : 0, candidate.rejudged ? 1 : 0, candidate.learned, candidate.safe, candidate.ownChance, candidate.ownPoints,
                boardText(candidate.board).c_str(), candidate.deeper, candidate.byComputer,
                candidate.simulatedSet ? std::to_string(candidate.simulated).c_str() : "-");
            m_lines += line;
        }
    }

    const ScoringRules& m_rules;
    const Settings& m_settings;
    SafeChance m_safe;
    int m_deal;
    int m_seat;
    std::vector<Decision> m_decisions;
    std::string m_lines;
    int m_boards { 0 };
    int m_missets { 0 };
};

}

int main(int argc, char** argv)
{
    Settings settings;
    if (const char* rules = optionText(argc, argv, "--rules"))
        settings.rules = rules;
    settings.rounds = numberOption(argc, argv, "--rounds", settings.rounds);
    settings.threads = std::min(4, numberOption(argc, argv, "--threads", settings.threads));
    settings.control = numberOption(argc, argv, "--control", settings.control);
    settings.samples = numberOption(argc, argv, "--samples", settings.samples);
    settings.firstSamples = numberOption(argc, argv, "--first-samples", settings.firstSamples);
    settings.redeals = numberOption(argc, argv, "--redeals", settings.redeals, 0);
    settings.firstDeal = numberOption(argc, argv, "--first-deal", settings.firstDeal, 0);
    settings.check = flagOption(argc, argv, "--check");
    settings.firstStudy = flagOption(argc, argv, "--first-study");
    const char* out = optionText(argc, argv, "--out");
    if (!out || !*out) {
        std::fprintf(stderr, "usage: computer_misset_trace --out FILE [--rounds N] [--threads T] [--rules NAME] [--control K] "
                             "[--samples M] [--first-samples M] [--redeals R] [--first-deal D] [--check] [--first-study]\n");
        return 2;
    }
    HandTables::get();
    const ScoringRules rules = ScoringRules::read(builtinRules(settings.rules)).value();
    const int pairs = std::max(1, (settings.rounds + 2 * rules.rounds() - 1) / (2 * rules.rounds()));
    std::vector<std::string> lines(static_cast<std::size_t>(pairs));
    std::vector<std::array<int, 2>> counts(static_cast<std::size_t>(pairs));
    std::vector<std::thread> workers;
    for (int worker = 0; worker < settings.threads; ++worker) {
        workers.emplace_back([&, worker] {
            for (int deal = worker; deal < pairs; deal += settings.threads) {
                const int number = settings.firstDeal + deal;
                std::string text;
                for (const bool newFirst : { true, false }) {
                    Tracer tracer(rules, settings, number, newFirst);
                    playGame(rules, number, newFirst, TRACE_SEEDS, &tracer);
                    text += tracer.lines();
                    counts[static_cast<std::size_t>(deal)][0] += tracer.boards();
                    counts[static_cast<std::size_t>(deal)][1] += tracer.missets();
                }
                lines[static_cast<std::size_t>(deal)] = text;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    int boards = 0, missets = 0;
    for (const auto& count : counts)
        boards += count[0], missets += count[1];
    std::ofstream file(out);
    file << "# boards " << boards << " missets " << missets << " control " << settings.control << " samples " << settings.samples
         << " first_samples " << settings.firstSamples << " redeals " << settings.redeals << "\n";
    for (const std::string& deal : lines)
        file << deal;
    std::printf("%d boards, %d mis-set (%.2f%%); lines in %s\n", boards, missets, 100.0 * missets / std::max(1, boards), out);
    return 0;
}
