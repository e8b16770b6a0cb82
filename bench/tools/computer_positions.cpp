// Learns how likely the computer's boards are to end mis-set. Two steps:
//   computer_positions --play FILE [--rounds N] [--threads T] [--rules NAME] [--alternatives] [--first-deal D]
//     plays seeded rounds of the computer against the earlier heuristic (seeds apart from the match's)
//     from deal D on, and writes a line for every board the computer leaves with four to nine free
//     places: its deal, its decision's number, whether the board ended mis-set (1 or 0), the round's
//     points to the computer, "c" (chosen) or "a" (an alternative played on, see PositionWriter), its
//     three rows as card ids joined by commas ("-" for none), and the cards it had not seen as a hex
//     bit mask.
//   computer_positions --header OUT [--default FILES] [--joker FILES] [--within] [--source TEXT]
//     fits a logistic regression of the ending on the board's features for each rules set, on four
//     fifths of the deals (FILES joined by commas), prints its calibration on the fifth held out (and that
//     of the weights the computer plays with now, on the same boards), how well either tells apart the
//     boards of one decision that ended both ways, and what trading the computer's choices for safer ones
//     would have gained there, and writes the weights as OUT, with TEXT (how the positions were made) in
//     its comment. With --within the weights are fitted to tell apart the boards of one decision, then
//     the weights those boards share to the rate of all boards.

#include "MatchGame.h"
#include "Options.h"
#include "RowText.h"

#include "server/game/MissetRisk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace bench;

namespace {

// The positions tool's seeds, far from the match's.
constexpr std::uint64_t POSITION_SEEDS = 0x9051710000000ull;

constexpr int FEWEST_FREE = 4;
constexpr int MOST_FREE = 9;

// The first turn's cards, and how many other placements of them are played on, drawn from the
// FIRST_ALTERNATIVE_POOL ranked highest.
constexpr std::size_t FIRST_CARDS = 5;
constexpr std::size_t FIRST_ALTERNATIVES = 3;
constexpr std::size_t FIRST_ALTERNATIVE_POOL = 96;

// A deal in every HELD_OUT is kept out of the fit to measure it.
constexpr int HELD_OUT = 5;

std::optional<CardId> idOf(const std::string& code) { return parseDealtId(code); }

std::string rowText(const SimRow& row)
{
    return bench::rowText(row, [](CardId card) { return std::to_string(card); });
}

// The position line of a board: its rows and the cards its player had not seen.
std::string positionText(const SimBoard& board, const std::vector<CardId>& unseen)
{
    std::uint64_t mask = 0;
    for (CardId card : unseen)
        mask |= 1ull << card;
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(mask));
    return rowText(board.rows[SHORT]) + " " + rowText(board.rows[MIDDLE]) + " " + rowText(board.rows[LONG]) + " " + hex;
}

SimBoard boardAfter(const ComputerView& view, const TurnPlay& play)
{
    std::array<std::vector<CardId>, 3> rows = view.rows;
    for (int row = SHORT; row <= LONG; ++row) {
        for (const std::string& code : play.added[row]) {
            if (std::optional<CardId> id = idOf(code))
                rows[row].push_back(*id);
        }
    }
    return SimBoard::of(rows);
}

// Collects the lines of one game: the boards of each round wait for the round's end. With
// `alternatives`, each single card the computer places with five to eight places free is also put in
// each other row it fits, and a few other placements of the first five cards are tried, and the round
// played on from each by the same players on the same cards, so that the boards the computer turned
// down are learned from as well as those it chose.
class PositionWriter : public MatchWatcher {
public:
    PositionWriter(const ScoringRules& rules, int deal, bool alternatives)
        : m_rules(rules)
        , m_deal(deal)
        , m_alternatives(alternatives)
    {
    }

    void turnChosen(const Game& before, const ComputerView& view, const TurnPlay& play) override
    {
        const SimBoard board = boardAfter(view, play);
        const int free = BOARD_SIZE - board.placed();
        if (free < FEWEST_FREE || free > MOST_FREE)
            return;
        const std::vector<CardId> unseen = view.unseen(m_rules.jokers());
        ++m_decision;
        m_pending.push_back({ m_decision, before.total(NEW), positionText(board, unseen) });
        if (m_alternatives && view.dealt.size() == 1 && view.discards == 0 && free + 1 <= 8)
            playAlternatives(before, view, play, unseen);
        if (m_alternatives && view.placed() == 0 && view.dealt.size() == FIRST_CARDS && view.discards == 0)
            playFirstAlternatives(before, view, play, unseen);
    }

    void roundEnded(const Game& game) override
    {
        const bool misset = evaluateBoard(*game.hand(NEW)).value().isMisset();
        for (const Pending& position : m_pending)
            m_lines += lineOf(position.decision, misset, game.total(NEW) - position.totalBefore, 'c', position.text);
        m_pending.clear();
    }

    const std::string& lines() const { return m_lines; }

private:
    void playAlternatives(const Game& before, const ComputerView& view, const TurnPlay& chosen, const std::vector<CardId>& unseen)
    {
        const SimBoard start = SimBoard::of(view.rows);
        std::string card;
        for (const auto& added : chosen.added) {
            if (!added.empty())
                card = added.front();
        }
        for (int row = SHORT; row <= LONG; ++row) {
            if (!chosen.added[row].empty() || start.rows[row].isFull())
                continue;
            TurnPlay play;
            play.added[row] = { card };
            playOn(before, view, play, unseen);
        }
    }

    // A few other placements of the first five cards played on from there, drawn from those the
    // computer ranks highest before it simulates any: the ones it chooses among, and more.
    void playFirstAlternatives(const Game& before, const ComputerView& view, const TurnPlay& chosen, const std::vector<CardId>& unseen)
    {
        const ScoreModel model(m_rules, view.lastRound);
        std::vector<std::pair<double, TurnPlay>> ways;
        for (int way = 0; way < 243; ++way) {
            SimBoard board;
            TurnPlay play;
            bool fits = true;
            for (std::size_t index = 0, digits = static_cast<std::size_t>(way); index < FIRST_CARDS && fits; ++index, digits /= 3) {
                const int row = static_cast<int>(digits % 3);
                fits = !board.rows[row].isFull();
                if (fits) {
                    board.rows[row].add(view.dealt[index]);
                    play.added[row].push_back(dealtCode(view.dealt[index]));
                }
            }
            if (fits && play.added != chosen.added)
                ways.emplace_back(boardPromise(board, model), play);
        }
        std::stable_sort(ways.begin(), ways.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        ways.resize(std::min(ways.size(), FIRST_ALTERNATIVE_POOL));
        std::uint64_t state = view.seed * 0x9e3779b97f4a7c15ull + 0x243f6a8885a308d3ull;
        for (std::size_t picked = 0; picked < FIRST_ALTERNATIVES && picked < ways.size(); ++picked) {
            state = (state ^ (state >> 29)) * 0xbf58476d1ce4e5b9ull + picked;
            std::swap(ways[picked], ways[picked + (state >> 17) % (ways.size() - picked)]);
            playOn(before, view, ways[picked].second, unseen);
        }
    }

    void playOn(const Game& before, const ComputerView& view, const TurnPlay& play, const std::vector<CardId>& unseen)
    {
        TurnOutcome outcome = playTurn(before, m_rules, view.seed, NEW, play);
        if (outcome.verdict != TurnVerdict::ACCEPTED)
            return;
        Tally scratch;
        playRound(outcome.game, m_rules, view.seed, scratch);
        const bool misset = evaluateBoard(*outcome.game.hand(NEW)).value().isMisset();
        m_lines += lineOf(m_decision, misset, outcome.game.total(NEW) - before.total(NEW), 'a', positionText(boardAfter(view, play), unseen));
    }


    struct Pending {
        int decision;
        long long totalBefore;
        std::string text;
    };

    std::string lineOf(int decision, bool misset, long long points, char kind, const std::string& position) const
    {
        return std::to_string(m_deal) + " " + std::to_string(decision) + (misset ? " 1 " : " 0 ") + std::to_string(points) + " "
            + kind + " " + position + "\n";
    }

    const ScoringRules& m_rules;
    int m_deal;
    bool m_alternatives;
    int m_decision { 0 };
    std::vector<Pending> m_pending;
    std::string m_lines;
};

void play(const std::string& name, const std::string& file, int first, int rounds, int threads, bool alternatives)
{
    const ScoringRules rules = ScoringRules::read(builtinRules(name)).value();
    const int pairs = std::max(1, (rounds + 2 * rules.rounds() - 1) / (2 * rules.rounds()));
    std::vector<std::string> lines(static_cast<std::size_t>(pairs));
    std::vector<std::thread> workers;
    for (int worker = 0; worker < threads; ++worker) {
        workers.emplace_back([&, worker] {
            for (int deal = worker; deal < pairs; deal += threads) {
                PositionWriter writer(rules, first + deal, alternatives);
                playGame(rules, first + deal, true, POSITION_SEEDS, &writer);
                playGame(rules, first + deal, false, POSITION_SEEDS, &writer);
                lines[static_cast<std::size_t>(deal)] = writer.lines();
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    std::ofstream out(file);
    for (const std::string& deal : lines)
        out << deal;
}

struct Position {
    int deal { 0 };
    int decision { 0 }; // the same for a board chosen and the alternatives to it
    bool chosen { true };
    long long points { 0 }; // the round's, to the computer
    bool misset { false };
    int free { 0 };
    RiskFeatures features {};
};

[[noreturn]] void refuse(const std::string& file, const std::string& line)
{
    std::fprintf(stderr, "%s: not a position line: %s\n", file.c_str(), line.c_str());
    std::exit(2);
}

// A row's card ids ("-" when empty); nothing for anything else, or more cards than the row holds.
std::optional<SimRow> rowOf(const std::string& text, std::uint8_t capacity)
{
    SimRow row { {}, 0, capacity };
    if (text == "-")
        return row;
    std::stringstream cards(text);
    for (std::string card; std::getline(cards, card, ',');) {
        if (row.isFull() || card.empty() || card.size() > 2 || card.find_first_not_of("0123456789") != std::string::npos
            || std::stoi(card) > JOKER_ID)
            return std::nullopt;
        row.add(static_cast<CardId>(std::stoi(card)));
    }
    return row;
}

void readPositionFile(const std::string& file, const ScoreModel& model, std::vector<Position>& positions)
{
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::exit(2);
    }
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        int deal = 0, decision = 0, misset = 0;
        long long points = 0;
        std::string kind, top, middle, bottom, mask;
        if (!(fields >> deal >> decision >> misset >> points >> kind >> top >> middle >> bottom >> mask) || (kind != "c" && kind != "a")
            || mask.size() > 14 || mask.find_first_not_of("0123456789abcdef") != std::string::npos)
            refuse(file, line);
        const std::optional<SimRow> rows[] = { rowOf(top, 3), rowOf(middle, 5), rowOf(bottom, 5) };
        if (!rows[SHORT] || !rows[MIDDLE] || !rows[LONG])
            refuse(file, line);
        SimBoard board;
        board.rows = { *rows[SHORT], *rows[MIDDLE], *rows[LONG] };
        const std::uint64_t bits = std::stoull(mask, nullptr, 16);
        std::vector<CardId> unseen;
        for (CardId card = 0; card <= JOKER_ID; ++card) {
            if (bits >> card & 1)
                unseen.push_back(card);
        }
        positions.push_back({ deal, decision, kind == "c", points, misset != 0, static_cast<int>(BOARD_SIZE) - board.placed(),
            riskFeatures(board, unseen, model) });
    }
}

std::vector<Position> readPositions(const std::string& files, const ScoreModel& model)
{
    std::vector<Position> positions;
    std::stringstream names(files);
    for (std::string file; std::getline(names, file, ',');)
        readPositionFile(file, model, positions);
    return positions;
}

bool heldOut(const Position& position) { return position.deal % HELD_OUT == 0; }

// Solves `matrix` x = `vector` by Gaussian elimination with partial pivoting.
std::vector<double> solve(std::vector<std::vector<double>> matrix, std::vector<double> vector)
{
    const std::size_t size = vector.size();
    for (std::size_t column = 0; column < size; ++column) {
        std::size_t pivot = column;
        for (std::size_t row = column + 1; row < size; ++row) {
            if (std::fabs(matrix[row][column]) > std::fabs(matrix[pivot][column]))
                pivot = row;
        }
        std::swap(matrix[column], matrix[pivot]);
        std::swap(vector[column], vector[pivot]);
        for (std::size_t row = column + 1; row < size; ++row) {
            const double factor = matrix[row][column] / matrix[column][column];
            for (std::size_t k = column; k < size; ++k)
                matrix[row][k] -= factor * matrix[column][k];
            vector[row] -= factor * vector[column];
        }
    }
    std::vector<double> solution(size);
    for (std::size_t row = size; row-- > 0;) {
        double sum = vector[row];
        for (std::size_t k = row + 1; k < size; ++k)
            sum -= matrix[row][k] * solution[k];
        solution[row] = sum / matrix[row][row];
    }
    return solution;
}

// The features that are the same for every board of a decision: its free places and the joker's
// whereabouts. Boards that ended both ways after the same cards cannot tell their weights.
bool levelFeature(int feature)
{
    return feature <= RISK_FREE_9 || feature == RISK_JOKER_PLACED || feature == RISK_JOKER_UNSEEN;
}

// Newton's method on a likelihood whose gradient and curvature `add` sums for the weights given, with
// a small ridge on every weight fitted but the bias (features that never occur in the data then keep
// a weight of zero); the weights not `fitted` stay as they start.
template <typename Add>
RiskWeights newton(RiskWeights weights, const std::array<bool, RISK_FEATURES>& fitted, Add add)
{
    constexpr double RIDGE = 1.0;
    const std::size_t size = RISK_FEATURES;
    for (int step = 0; step < 30; ++step) {
        std::vector<std::vector<double>> hessian(size, std::vector<double>(size, 0));
        std::vector<double> gradient(size, 0);
        add(weights, gradient, hessian);
        for (std::size_t i = 0; i < size; ++i) {
            if (!fitted[i]) {
                std::fill(hessian[i].begin(), hessian[i].end(), 0);
                for (std::size_t j = 0; j < size; ++j)
                    hessian[j][i] = 0;
                hessian[i][i] = 1, gradient[i] = 0;
            } else if (i > 0) {
                gradient[i] -= RIDGE * weights[i];
                hessian[i][i] += RIDGE;
            }
        }
        hessian[0][0] += 1e-9;
        const std::vector<double> change = solve(hessian, gradient);
        double largest = 0;
        for (std::size_t i = 0; i < size; ++i) {
            weights[i] += change[i];
            largest = std::max(largest, std::fabs(change[i]));
        }
        if (largest < 1e-7)
            break;
    }
    return weights;
}

// Logistic regression of the ending on the features, over the fitted deals.
RiskWeights fit(const std::vector<Position>& positions, RiskWeights start, const std::array<bool, RISK_FEATURES>& fitted)
{
    return newton(start, fitted, [&](const RiskWeights& weights, std::vector<double>& gradient, std::vector<std::vector<double>>& hessian) {
        for (const Position& position : positions) {
            if (heldOut(position))
                continue;
            const double chance = missetRisk(position.features, weights);
            const double error = (position.misset ? 1 : 0) - chance, curve = chance * (1 - chance);
            for (std::size_t i = 0; i < gradient.size(); ++i) {
                if (position.features[i] == 0)
                    continue;
                gradient[i] += error * position.features[i];
                for (std::size_t j = 0; j < gradient.size(); ++j)
                    hessian[i][j] += curve * position.features[i] * position.features[j];
            }
        }
    });
}

RiskWeights fit(const std::vector<Position>& positions)
{
    std::array<bool, RISK_FEATURES> all;
    all.fill(true);
    return fit(positions, RiskWeights {}, all);
}

// The decisions (held out or fitted) whose boards ended both ways: the same cards came after each, so
// only the placement tells them apart.
std::vector<std::vector<const Position*>> splitDecisions(const std::vector<Position>& positions, bool held)
{
    std::map<std::pair<int, int>, std::vector<const Position*>> decisions;
    for (const Position& position : positions) {
        if (heldOut(position) == held)
            decisions[{ position.deal, position.decision }].push_back(&position);
    }
    std::vector<std::vector<const Position*>> split;
    for (auto& [key, boards] : decisions) {
        const auto missets = std::count_if(boards.begin(), boards.end(), [](const Position* board) { return board->misset; });
        if (missets > 0 && missets < static_cast<long>(boards.size()))
            split.push_back(std::move(boards));
    }
    return split;
}

// Each way the boards of a split decision may have ended with as many mis-set as did, as a bit per
// board, the way they did end first.
std::vector<unsigned> endingsOf(const std::vector<const Position*>& boards)
{
    unsigned ended = 0;
    for (std::size_t index = 0; index < boards.size(); ++index)
        ended |= boards[index]->misset ? 1u << index : 0;
    std::vector<unsigned> endings { ended };
    for (unsigned way = 0; way < 1u << boards.size(); ++way) {
        if (way != ended && std::popcount(way) == std::popcount(ended))
            endings.push_back(way);
    }
    return endings;
}

// The chances the weights give each ending of a split decision: the first is how it did end.
std::vector<double> endingChances(const std::vector<const Position*>& boards, const std::vector<unsigned>& endings, const RiskWeights& weights,
    std::vector<RiskFeatures>* sums = nullptr)
{
    std::vector<double> scores;
    for (unsigned way : endings) {
        RiskFeatures sum {};
        for (std::size_t index = 0; index < boards.size(); ++index) {
            if (way >> index & 1) {
                for (int feature = 0; feature < RISK_FEATURES; ++feature)
                    sum[feature] += boards[index]->features[feature];
            }
        }
        double score = 0;
        for (int feature = 0; feature < RISK_FEATURES; ++feature)
            score += sum[feature] * weights[feature];
        scores.push_back(score);
        if (sums)
            sums->push_back(sum);
    }
    const double top = *std::max_element(scores.begin(), scores.end());
    double total = 0;
    for (double& score : scores)
        total += score = std::exp(score - top);
    for (double& score : scores)
        score /= total;
    return scores;
}

// Which of a decision's boards end mis-set, given how many do: a conditional logistic regression on the
// split decisions of the fitted deals, which learns only what tells boards dealt the same cards apart.
// The weights every board of a decision shares are then fitted to the rate of all boards, the others held.
RiskWeights fitWithinDecisions(const std::vector<Position>& positions)
{
    const std::vector<std::vector<const Position*>> split = splitDecisions(positions, false);
    std::array<bool, RISK_FEATURES> shape {};
    for (int feature = 0; feature < RISK_FEATURES; ++feature)
        shape[feature] = !levelFeature(feature);
    const RiskWeights within = newton(RiskWeights {}, shape, [&](const RiskWeights& weights, std::vector<double>& gradient, std::vector<std::vector<double>>& hessian) {
        for (const auto& boards : split) {
            const std::vector<unsigned> endings = endingsOf(boards);
            std::vector<RiskFeatures> sums;
            const std::vector<double> chances = endingChances(boards, endings, weights, &sums);
            RiskFeatures mean {};
            for (std::size_t way = 0; way < endings.size(); ++way) {
                for (std::size_t i = 0; i < gradient.size(); ++i)
                    mean[i] += chances[way] * sums[way][i];
            }
            for (std::size_t i = 0; i < gradient.size(); ++i)
                gradient[i] += sums[0][i] - mean[i];
            for (std::size_t way = 0; way < endings.size(); ++way) {
                for (std::size_t i = 0; i < gradient.size(); ++i) {
                    const double di = sums[way][i] - mean[i];
                    if (di == 0)
                        continue;
                    for (std::size_t j = 0; j < gradient.size(); ++j)
                        hessian[i][j] += chances[way] * di * (sums[way][j] - mean[j]);
                }
            }
        }
    });
    std::array<bool, RISK_FEATURES> level {};
    for (int feature = 0; feature < RISK_FEATURES; ++feature)
        level[feature] = levelFeature(feature);
    return fit(positions, within, level);
}

// How surely the weights tell which boards of the held-out split decisions ended mis-set: the log loss
// of how each ended among the ways it could have, against the loss of taking them all alike.
void printWithinDecisions(const std::string& name, const std::vector<Position>& positions, const RiskWeights& weights)
{
    double loss = 0, alike = 0;
    const std::vector<std::vector<const Position*>> split = splitDecisions(positions, true);
    for (const auto& boards : split) {
        const std::vector<unsigned> endings = endingsOf(boards);
        loss -= std::log(endingChances(boards, endings, weights).front());
        alike += std::log(static_cast<double>(endings.size()));
    }
    std::printf("%s: %zu held-out decisions ended both ways; log loss within them %.4f against %.4f for none told apart\n", name.c_str(),
        split.size(), loss / std::max<std::size_t>(1, split.size()), alike / std::max<std::size_t>(1, split.size()));
}

double logLoss(double chance, bool misset) { return -std::log(misset ? chance : 1 - chance); }

// How well the weights predict the held-out deals: predicted against observed rates by tenths (the
// lowest tenth split finer, where most boards are), by free places, and the log loss against the base rate.
void printCalibration(const std::string& name, const std::vector<Position>& positions, const RiskWeights& weights)
{
    const std::vector<double> edges { 0, 0.01, 0.02, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0001 };
    std::vector<double> predicted(edges.size()), observed(edges.size()), counts(edges.size());
    std::array<double, MOST_FREE + 1> freePredicted {}, freeObserved {}, freeCounts {};
    double trainMissets = 0, trainCount = 0;
    for (const Position& position : positions) {
        if (!heldOut(position)) {
            trainMissets += position.misset, ++trainCount;
        }
    }
    // Kept off 0 and 1, so that a base rate learned from few boards has a finite loss.
    const double base = std::clamp(trainMissets / std::max(1.0, trainCount), 1e-6, 1 - 1e-6);
    double loss = 0, baseLoss = 0, held = 0;
    for (const Position& position : positions) {
        if (!heldOut(position))
            continue;
        const double chance = missetRisk(position.features, weights);
        std::size_t bin = 0;
        while (bin + 2 < edges.size() && chance >= edges[bin + 1])
            ++bin;
        predicted[bin] += chance, observed[bin] += position.misset, ++counts[bin];
        freePredicted[static_cast<std::size_t>(position.free)] += chance;
        freeObserved[static_cast<std::size_t>(position.free)] += position.misset;
        ++freeCounts[static_cast<std::size_t>(position.free)];
        loss += logLoss(chance, position.misset), baseLoss += logLoss(base, position.misset), ++held;
    }
    std::printf("%s: %.0f positions held out; log loss %.4f against %.4f for the base rate %.2f%%\n", name.c_str(), held,
        loss / held, baseLoss / held, 100 * base);
    std::printf("  predicted      boards  predicted  observed\n");
    for (std::size_t bin = 0; bin + 1 < edges.size(); ++bin) {
        if (counts[bin] > 0)
            std::printf("  %4.0f%%-%4.0f%%  %7.0f  %8.2f%%  %7.2f%%\n", 100 * edges[bin], std::min(100.0, 100 * edges[bin + 1]),
                counts[bin], 100 * predicted[bin] / counts[bin], 100 * observed[bin] / counts[bin]);
    }
    for (int free = FEWEST_FREE; free <= MOST_FREE; ++free) {
        const auto at = static_cast<std::size_t>(free);
        if (freeCounts[at] > 0)
            std::printf("  %d free: %7.0f boards, predicted %.2f%%, observed %.2f%%\n", free, freeCounts[at],
                100 * freePredicted[at] / freeCounts[at], 100 * freeObserved[at] / freeCounts[at]);
    }
}

// The switches of one margin among `decisions` (those with `free` places after the move, or all when
// `free` is below the fewest): how many, and what they gain in points and mis-sets on the same cards.
void printSwitchesAt(const std::map<std::pair<int, int>, std::vector<const Position*>>& decisions, int free, double margin,
    const RiskWeights& weights)
{
    double count = 0, gain = 0, squares = 0, missets = 0;
    for (const auto& [key, boards] : decisions) {
        if (free >= FEWEST_FREE && boards.front()->free != free)
            continue;
        const Position* chosen = nullptr;
        const Position* safest = nullptr;
        for (const Position* board : boards) {
            if (board->chosen)
                chosen = board;
            else if (!safest || missetRisk(board->features, weights) < missetRisk(safest->features, weights))
                safest = board;
        }
        if (!chosen || !safest || missetRisk(chosen->features, weights) - missetRisk(safest->features, weights) <= margin)
            continue;
        const double points = static_cast<double>(safest->points - chosen->points);
        ++count, gain += points, squares += points * points, missets += safest->misset - chosen->misset;
    }
    if (count < 2)
        return;
    const double mean = gain / count, spread = 1.96 * std::sqrt((squares / count - mean * mean) / (count - 1));
    std::printf("  %4s  %5.2f  %8.0f  %+6.3f (%+.3f..%+.3f)  %+6.3f\n", free < FEWEST_FREE ? "all" : std::to_string(free).c_str(), margin, count,
        mean, mean - spread, mean + spread, missets / count);
}

// Whether turning down the computer's choice for a played-on alternative the model finds safer would
// have paid, on the held-out deals: for each margin of modelled risk, the switches it makes and what they
// gain in points and mis-sets on the same cards, over all decisions and by free places.
void printSwitches(const std::vector<Position>& positions, const RiskWeights& weights)
{
    std::map<std::pair<int, int>, std::vector<const Position*>> decisions;
    for (const Position& position : positions) {
        if (heldOut(position))
            decisions[{ position.deal, position.decision }].push_back(&position);
    }
    std::printf("  free  margin  switches  points gained (95%%)    mis-sets gained\n");
    for (int free = FEWEST_FREE - 1; free <= MOST_FREE; ++free) {
        for (double margin : { 0.0, 0.02, 0.05, 0.1, 0.2, 0.3 })
            printSwitchesAt(decisions, free, margin, weights);
    }
}

std::string weightsText(const RiskWeights& weights)
{
    std::string text;
    for (int feature = 0; feature < RISK_FEATURES; ++feature) {
        char number[32];
        std::snprintf(number, sizeof number, "%.6g", weights[static_cast<std::size_t>(feature)]);
        text += std::string(feature % 6 == 0 ? "\n    " : " ") + number + (feature + 1 < RISK_FEATURES ? "," : "");
    }
    return text;
}

void writeHeader(const std::string& file, int argc, char** argv)
{
    const bool within = flagOption(argc, argv, "--within");
    std::string command = "computer_positions";
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == std::string_view("--source")) {
            ++i;
            continue;
        }
        // The header by its name alone: where it was written does not matter.
        const bool header = i > 1 && argv[i - 1] == std::string_view("--header");
        command += std::string(" ") + (header ? std::filesystem::path(argv[i]).filename().string() : argv[i]);
    }
    std::string text = "#pragma once\n// The weights of the mis-set risk model, made by\n//   " + command + "\n";
    if (const char* source = optionText(argc, argv, "--source"))
        text += "// from positions written by\n//   " + std::string(source) + "\n";
    text += "// Logistic regressions fitted on four fifths of the deals; do not edit by hand.\n\n"
            "#include \"server/game/MissetRisk.h\"\n\nnamespace server::game {\n";
    for (const char* set : { "default", "joker" }) {
        RiskWeights weights {};
        weights[RISK_BIAS] = -4;
        if (const char* positions = optionText(argc, argv, std::string("--") + set)) {
            const std::string rulesName = std::string(set) == "default" ? "Default" : "Wild Joker ";
            const ScoreModel model(ScoringRules::read(builtinRules(rulesName)).value(), false);
            const std::vector<Position> read = readPositions(positions, model);
            if (std::none_of(read.begin(), read.end(), [](const Position& position) { return !heldOut(position); })) {
                std::fprintf(stderr, "%s: no positions to fit outside the held-out deals\n", positions);
                std::exit(2);
            }
            weights = within ? fitWithinDecisions(read) : fit(read);
            const RiskWeights& now = riskWeights(std::string(set) == "joker");
            printCalibration(set, read, weights);
            printCalibration(std::string(set) + ", by the weights the computer plays with now", read, now);
            printWithinDecisions(set, read, weights);
            printWithinDecisions(std::string(set) + ", by the weights the computer plays with now", read, now);
            std::vector<Position> own;
            std::copy_if(read.begin(), read.end(), std::back_inserter(own), [](const Position& position) { return position.chosen; });
            printCalibration(std::string(set) + ", the boards the computer chose", own, weights);
            for (int feature = 0; feature < RISK_FEATURES; ++feature)
                std::printf("  %-28s %+8.3f\n", riskFeatureName(feature), weights[static_cast<std::size_t>(feature)]);
            printSwitches(read, weights);
        }
        std::string upper = set;
        for (char& letter : upper)
            letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        text += "\ninline constexpr RiskWeights " + upper + "_RISK_WEIGHTS {" + weightsText(weights) + "\n};\n";
    }
    text += "\n}\n";
    std::ofstream(file) << text;
}

}

int main(int argc, char** argv)
{
    HandTables::get();
    if (const char* file = optionText(argc, argv, "--play")) {
        const char* rules = optionText(argc, argv, "--rules");
        play(rules ? rules : "Default", file, numberOption(argc, argv, "--first-deal", 0, 0), numberOption(argc, argv, "--rounds", 20000), numberOption(argc, argv, "--threads", 1),
            flagOption(argc, argv, "--alternatives"));
    } else if (const char* header = optionText(argc, argv, "--header")) {
        writeHeader(header, argc, argv);
    } else {
        std::fprintf(stderr, "usage: computer_positions --play FILE [--rounds N] [--threads T] [--rules NAME] [--alternatives]\n"
                             "           [--first-deal D]\n"
                             "       computer_positions --header OUT [--default FILES] [--joker FILES]\n"
                             "           [--within] [--source TEXT]\n");
        return 2;
    }
    return 0;
}
