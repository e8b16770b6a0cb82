#include "GameTestSupport.h"

#include "server/game/ComputerPlayer.h"
#include "server/game/Round.h"

#include <gtest/gtest.h>

using namespace server::game;
using gametest::builtinRules;
using gametest::rules;

namespace {

const std::string HUMAN = "human";
const std::string COMPUTER = "computer";

struct Tally {
    int boards { 0 };
    int missets { 0 };
};

// Two computers play a whole game of every built-in variant from a seed.
Tally playGames(const std::string& rulesName, std::uint64_t firstSeed, int games)
{
    const ScoringRules scoring = rules(builtinRules(rulesName));
    Tally tally;
    for (int index = 0; index < games; ++index) {
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(index) * 7919;
        Game game = startGame(newInvitation("1", HUMAN, COMPUTER), scoring, seed).value();
        for (int round = 1; round <= 3; ++round) {
            while (game.isPlaying()) {
                TurnOutcome outcome = playComputerTurns(game, scoring, seed + round, *game.m_whosTurn);
                EXPECT_EQ(outcome.verdict, TurnVerdict::ACCEPTED) << outcome.message;
                if (outcome.verdict != TurnVerdict::ACCEPTED)
                    return tally;
                game = outcome.game;
            }
            for (const auto& [player, hand] : game.m_playerHands) {
                ++tally.boards;
                tally.missets += evaluateBoard(hand).value().isMisset() ? 1 : 0;
            }
            if (game.state() != ROUND_DONE)
                break;
            game = dealNextRound(game, scoring, seed + round + 1).value();
        }
    }
    return tally;
}

}

TEST(GameComputer, PlaysWholeRoundsOfEveryVariantAndRarelyMissets)
{
    for (const char* name : { "Default", "Fantasy Land", "Wild Joker ", "Pineapple", "Wild Pineapple" }) {
        const Tally tally = playGames(name, 100, 8);
        std::cout << name << ": " << tally.missets << " mis-set of " << tally.boards << "\n";
        EXPECT_EQ(tally.boards, 48) << name;
        EXPECT_LE(tally.missets * 10, tally.boards) << name;
    }
}
