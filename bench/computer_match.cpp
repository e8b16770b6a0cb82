// The computer against the earlier heuristic over many seeded rounds of the default, pineapple and
// joker rules. Every game is played twice on the same decks with the seats swapped, so the luck of the
// deal cancels out. Usage: bench_computer_match [--rounds N] [--threads T] [--rules NAME]
// (N rounds per rules set; --rules plays only the built-in set of that name)

#include "HeuristicComputer.h"

#include "records/ScoringRules.h"
#include "server/game/ComputerPlayer.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace server::game;

namespace {

const std::string NEW = "new";
const std::string OLD = "old";

// The built-in rules set of that name, as the app and server carry it.
std::string builtinRules(const std::string& name)
{
    for (const auto& set : app::ScoringRules::builtinSets()) {
        if (set.name == name)
            return set.data;
    }
    std::fprintf(stderr, "no built-in rules named %s\n", name.c_str());
    std::exit(2);
}

struct Tally {
    long long points { 0 }; // the new computer's, over all rounds
    int rounds { 0 };
    int newMissets { 0 };
    int oldMissets { 0 };
    int newTurns { 0 };
    double newSeconds { 0 };
    double slowestTurn { 0 };
    int fantasyTurns { 0 }; // whole fantasy-land hands set at once
    double slowestFantasyTurn { 0 };

    void add(const Tally& other)
    {
        points += other.points, rounds += other.rounds, newMissets += other.newMissets, oldMissets += other.oldMissets;
        newTurns += other.newTurns, newSeconds += other.newSeconds, slowestTurn = std::max(slowestTurn, other.slowestTurn);
        fantasyTurns += other.fantasyTurns, slowestFantasyTurn = std::max(slowestFantasyTurn, other.slowestFantasyTurn);
    }
};

// The processor time this thread has used: a turn's cost on one core, whatever else the machine runs.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::uint64_t roundSeed(int deal, int round) { return 0x5eed0000ull + static_cast<std::uint64_t>(deal) * 1000 + round; }

// One game of the rules' rounds, the new computer in the first seat or the second.
Tally playGame(const ScoringRules& rules, int deal, bool newFirst)
{
    Tally tally;
    const std::string first = newFirst ? NEW : OLD, second = newFirst ? OLD : NEW;
    Game game = startGame(newInvitation(std::to_string(deal), first, second), rules, roundSeed(deal, 1)).value();
    for (int round = 1; round <= rules.rounds(); ++round) {
        if (round > 1)
            game = dealNextRound(game, rules, roundSeed(deal, round)).value();
        const std::uint64_t seed = roundSeed(deal, round);
        const long long before = game.total(NEW);
        while (game.isPlaying()) {
            const std::string player = *game.m_whosTurn;
            TurnOutcome outcome;
            if (player == NEW) {
                // One turn at a time (as playComputerTurns plays them), so that each is timed alone.
                const double start = threadSeconds();
                const TurnPlay play = chooseComputerTurn(computerView(game, rules, NEW, seed), rules);
                outcome = playTurn(game, rules, seed, NEW, play);
                const double seconds = threadSeconds() - start;
                ++tally.newTurns;
                tally.newSeconds += seconds;
                tally.slowestTurn = std::max(tally.slowestTurn, seconds);
                if (game.hand(NEW)->placedCount() == 0 && game.hand(NEW)->m_playableCards.size() >= BOARD_SIZE) {
                    ++tally.fantasyTurns;
                    tally.slowestFantasyTurn = std::max(tally.slowestFantasyTurn, seconds);
                }
            } else {
                outcome = heuristic::playHeuristicTurns(game, rules, seed, OLD);
            }
            if (outcome.verdict != TurnVerdict::ACCEPTED) {
                std::fprintf(stderr, "%s's turn was refused: %s\n", player.c_str(), outcome.message.c_str());
                std::exit(1);
            }
            game = outcome.game;
        }
        tally.points += game.total(NEW) - before;
        ++tally.rounds;
        tally.newMissets += evaluateBoard(*game.hand(NEW)).value().isMisset() ? 1 : 0;
        tally.oldMissets += evaluateBoard(*game.hand(OLD)).value().isMisset() ? 1 : 0;
        if (game.state() == GAME_DONE)
            break;
    }
    return tally;
}

void playMatch(const std::string& name, int rounds, int threads)
{
    const ScoringRules rules = ScoringRules::read(builtinRules(name)).value();
    const int pairs = std::max(1, (rounds + 2 * rules.rounds() - 1) / (2 * rules.rounds()));
    std::vector<Tally> results(static_cast<std::size_t>(pairs));
    std::vector<std::thread> workers;
    for (int worker = 0; worker < threads; ++worker) {
        workers.emplace_back([&, worker] {
            for (int deal = worker; deal < pairs; deal += threads) {
                Tally pair = playGame(rules, deal, true);
                pair.add(playGame(rules, deal, false));
                results[static_cast<std::size_t>(deal)] = pair;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    Tally all;
    for (const Tally& pair : results)
        all.add(pair);
    const double mean = static_cast<double>(all.points) / all.rounds;
    double squares = 0;
    for (const Tally& pair : results) {
        const double perRound = static_cast<double>(pair.points) / pair.rounds - mean;
        squares += perRound * perRound;
    }
    const double spread = pairs > 1 ? 1.96 * std::sqrt(squares / (pairs - 1) / pairs) : 0;
    std::printf("%-11s %6d rounds  new - old: %+6.2f points/round (95%% interval %+.2f .. %+.2f)  "
                "mis-sets: new %.2f%%, old %.2f%%  new's turns: mean %.2f ms, slowest %.1f ms (of %d whole fantasy-land hands: %.1f ms)\n",
        name.c_str(), all.rounds, mean, mean - spread, mean + spread, 100.0 * all.newMissets / all.rounds,
        100.0 * all.oldMissets / all.rounds, 1000 * all.newSeconds / all.newTurns, 1000 * all.slowestTurn,
        all.fantasyTurns, 1000 * all.slowestFantasyTurn);
    std::fflush(stdout);
}

}

int main(int argc, char** argv)
{
    int rounds = 20000;
    int threads = 1;
    std::vector<std::string> names { "Default", "Pineapple", "Wild Joker " };
    for (int index = 1; index + 1 < argc; ++index) {
        const std::string flag = argv[index];
        if (flag == "--rounds")
            rounds = std::max(1, std::atoi(argv[++index]));
        else if (flag == "--threads")
            threads = std::max(1, std::atoi(argv[++index]));
        else if (flag == "--rules")
            names = { argv[++index] };
    }
    // The hand tables are built once, on first use; built here, the first turn timed is a turn like any other.
    HandTables::get();
    for (const std::string& name : names)
        playMatch(name, rounds, threads);
    return 0;
}
