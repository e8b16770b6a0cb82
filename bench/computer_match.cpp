// The computer against the earlier heuristic over many seeded rounds of the default, pineapple and
// joker rules. Every game is played twice on the same decks with the seats swapped, so the luck of the
// deal cancels out. Usage: bench_computer_match [--rounds N] [--threads T] [--rules NAME]
// (N rounds per rules set; --rules plays only the built-in set of that name)

#include "MatchGame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace bench;

namespace {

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
