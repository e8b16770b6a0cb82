#pragma once
// One seeded game of the computer ("new") against the earlier heuristic ("old"), with what the match
// tallies of it. The match and the positions tool play the same games; the tool also watches each of
// the new computer's turns and how its boards end.

#include "HeuristicComputer.h"

#include "records/ScoringRules.h"
#include "server/game/ComputerPlayer.h"

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

using namespace server::game;

inline const std::string NEW = "new";
inline const std::string OLD = "old";

// The built-in rules set of that name, as the app and server carry it.
inline std::string builtinRules(const std::string& name)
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

// What a watcher of the game hears: each turn the new computer chooses, from the game before it and
// the view it chose it on, and the end of each round.
class MatchWatcher {
public:
    virtual ~MatchWatcher() = default;
    virtual void turnChosen(const Game& before, const ComputerView& view, const TurnPlay& play) = 0;
    virtual void roundEnded(const Game& game) = 0;
};

// The processor time this thread has used: a turn's cost on one core, whatever else the machine runs.
inline double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The match's seeds start at MATCH_SEEDS; the positions tool's lie elsewhere, so that a model learned
// from them is measured on rounds it never saw.
inline constexpr std::uint64_t MATCH_SEEDS = 0x5eed0000ull;

inline std::uint64_t roundSeed(std::uint64_t seeds, int deal, int round)
{
    return seeds + static_cast<std::uint64_t>(deal) * 1000 + static_cast<std::uint64_t>(round);
}

// The least of two more timings of the new computer's turn on `game`: the same view and seed, so the
// same work.
inline double retimedTurn(const Game& game, const ScoringRules& rules, std::uint64_t seed)
{
    double least = 1e9;
    for (int again = 0; again < 2; ++again) {
        const double start = threadSeconds();
        chooseComputerTurn(computerView(game, rules, NEW, seed), rules);
        least = std::min(least, threadSeconds() - start);
    }
    return least;
}

// The round's turns to its end, both players' in turn, the new computer's timed one by one.
inline void playRound(Game& game, const ScoringRules& rules, std::uint64_t seed, Tally& tally, MatchWatcher* watcher = nullptr)
{
    while (game.isPlaying()) {
        const std::string player = *game.m_whosTurn;
        TurnOutcome outcome;
        if (player == NEW) {
            // One turn at a time (as playComputerTurns plays them), so that each is timed alone.
            const double start = threadSeconds();
            const ComputerView view = computerView(game, rules, NEW, seed);
            const TurnPlay play = chooseComputerTurn(view, rules);
            outcome = playTurn(game, rules, seed, NEW, play);
            double seconds = threadSeconds() - start;
            ++tally.newTurns;
            tally.newSeconds += seconds;
            // A turn slower than any before is timed again: on a shared or virtual machine a thread's
            // processor time can include moments the host took from it, and the slowest turn is the one
            // figure such a moment decides alone.
            if (seconds > tally.slowestTurn)
                seconds = std::min(seconds, retimedTurn(game, rules, seed));
            tally.slowestTurn = std::max(tally.slowestTurn, seconds);
            if (game.hand(NEW)->placedCount() == 0 && game.hand(NEW)->m_playableCards.size() >= BOARD_SIZE) {
                ++tally.fantasyTurns;
                tally.slowestFantasyTurn = std::max(tally.slowestFantasyTurn, seconds);
            }
            if (watcher)
                watcher->turnChosen(game, view, play);
        } else {
            outcome = heuristic::playHeuristicTurns(game, rules, seed, OLD);
        }
        if (outcome.verdict != TurnVerdict::ACCEPTED) {
            std::fprintf(stderr, "%s's turn was refused: %s\n", player.c_str(), outcome.message.c_str());
            std::exit(1);
        }
        game = outcome.game;
    }
}

// One game of the rules' rounds, the new computer in the first seat or the second.
inline Tally playGame(const ScoringRules& rules, int deal, bool newFirst, std::uint64_t seeds = MATCH_SEEDS,
    MatchWatcher* watcher = nullptr)
{
    Tally tally;
    const std::string first = newFirst ? NEW : OLD, second = newFirst ? OLD : NEW;
    Game game = startGame(newInvitation(std::to_string(deal), first, second), rules, roundSeed(seeds, deal, 1)).value();
    for (int round = 1; round <= rules.rounds(); ++round) {
        if (round > 1)
            game = dealNextRound(game, rules, roundSeed(seeds, deal, round)).value();
        const long long before = game.total(NEW);
        playRound(game, rules, roundSeed(seeds, deal, round), tally, watcher);
        tally.points += game.total(NEW) - before;
        ++tally.rounds;
        tally.newMissets += evaluateBoard(*game.hand(NEW)).value().isMisset() ? 1 : 0;
        tally.oldMissets += evaluateBoard(*game.hand(OLD)).value().isMisset() ? 1 : 0;
        if (watcher)
            watcher->roundEnded(game);
        if (game.state() == GAME_DONE)
            break;
    }
    return tally;
}

}
