// Learns how likely the computer's boards are to end mis-set. Two steps:
//   computer_positions --play FILE [--rounds N] [--threads T] [--rules NAME] [--alternatives] [--first-deal D]
//     plays seeded rounds of the computer against the earlier heuristic (seeds apart from the match's)
//     from deal D on, and writes a line for every board the computer leaves with four to nine free
//     places: its deal, its decision's number, whether the board ended mis-set (1 or 0), the round's
//     points to the computer, "c" (chosen) or "a" (an alternative played on, see PositionWriter), its
//     three rows as card ids joined by commas ("-" for none), and the cards it had not seen as a hex
//     bit mask.
//   computer_positions --header OUT [--default FILES] [--joker FILES] [--source TEXT]
//     fits a logistic regression of the ending on the board's features for each rules set, on four
//     fifths of the deals (FILES joined by commas), prints its calibration on the fifth held out and what
//     trading the computer's choices for safer ones would have gained there, and writes the weights as
//     OUT, with TEXT (how the positions were made) in its comment.

#include "MatchGame.h"
#include "Options.h"

#include "server/game/MissetRisk.h"

#include <algorithm>
#include <array>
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

// A deal in every HELD_OUT is kept out of the fit to measure it.
constexpr int HELD_OUT = 5;

std::optional<CardId> idOf(const std::string& code) { return parseDealtId(code); }

std::string rowText(const SimRow& row)
{
    if (row.size == 0)
        return "-";
    std::string text;
    for (int index = 0; index < row.size; ++index) {
        if (index > 0)
            text += ',';
        text += std::to_string(row.cards[index]);
    }
    return text;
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
// each other row it fits, and the round played on from there by the same players on the same cards, so
// that the boards the computer turned down are learned from as well as those it chose.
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
            TurnOutcome outcome = playTurn(before, m_rules, view.seed, NEW, play);
            if (outcome.verdict != TurnVerdict::ACCEPTED)
                continue;
            Tally scratch;
            playRound(outcome.game, m_rules, view.seed, scratch);
            const bool misset = evaluateBoard(*outcome.game.hand(NEW)).value().isMisset();
            m_lines += lineOf(m_decision, misset, outcome.game.total(NEW) - before.total(NEW), 'a', positionText(boardAfter(view, play), unseen));
        }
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

// Logistic regression by Newton's method, with a small ridge on every weight but the bias (features
// that never occur in the data then keep a weight of zero).
RiskWeights fit(const std::vector<Position>& positions)
{
    constexpr double RIDGE = 1.0;
    const std::size_t size = RISK_FEATURES;
    RiskWeights weights {};
    for (int step = 0; step < 30; ++step) {
        std::vector<std::vector<double>> hessian(size, std::vector<double>(size, 0));
        std::vector<double> gradient(size, 0);
        for (const Position& position : positions) {
            if (heldOut(position))
                continue;
            const double chance = missetRisk(position.features, weights);
            const double error = (position.misset ? 1 : 0) - chance, curve = chance * (1 - chance);
            for (std::size_t i = 0; i < size; ++i) {
                if (position.features[i] == 0)
                    continue;
                gradient[i] += error * position.features[i];
                for (std::size_t j = 0; j < size; ++j)
                    hessian[i][j] += curve * position.features[i] * position.features[j];
            }
        }
        for (std::size_t i = 1; i < size; ++i) {
            gradient[i] -= RIDGE * weights[i];
            hessian[i][i] += RIDGE;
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

// Whether turning down the computer's choice for a played-on alternative the model finds safer would
// have paid, on the held-out deals: for each margin of modelled risk, the switches it makes and what they
// gain in points and mis-sets on the same cards.
void printSwitches(const std::vector<Position>& positions, const RiskWeights& weights)
{
    std::map<std::pair<int, int>, std::vector<const Position*>> decisions;
    for (const Position& position : positions) {
        if (heldOut(position))
            decisions[{ position.deal, position.decision }].push_back(&position);
    }
    std::printf("  margin  switches  points gained (95%%)    mis-sets gained\n");
    for (double margin : { 0.0, 0.02, 0.05, 0.1, 0.2, 0.3 }) {
        double count = 0, gain = 0, squares = 0, missets = 0;
        for (const auto& [key, boards] : decisions) {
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
            continue;
        const double mean = gain / count, spread = 1.96 * std::sqrt((squares / count - mean * mean) / (count - 1));
        std::printf("  %5.2f  %8.0f  %+6.3f (%+.3f..%+.3f)  %+6.3f\n", margin, count, mean, mean - spread, mean + spread, missets / count);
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

const char* optionText(int argc, char** argv, std::string_view name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name)
            return argv[i + 1];
    }
    return nullptr;
}

void writeHeader(const std::string& file, int argc, char** argv)
{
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
            weights = fit(read);
            printCalibration(set, read, weights);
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
                             "           [--source TEXT]\n");
        return 2;
    }
    return 0;
}
