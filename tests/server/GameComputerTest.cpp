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
Tally playGames(const std::string& rulesName, std::uint64_t firstSeed, int games, int rounds)
{
    const ScoringRules scoring = rules(builtinRules(rulesName));
    Tally tally;
    for (int index = 0; index < games; ++index) {
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(index) * 7919;
        Game game = startGame(newInvitation("1", HUMAN, COMPUTER), scoring, seed).value();
        for (int round = 1; round <= rounds; ++round) {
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
    Tally all;
    for (const char* name : { "Default", "Fantasy Land", "Wild Joker ", "Pineapple", "Wild Pineapple" }) {
        const Tally tally = playGames(name, 100, 2, 2);
        EXPECT_EQ(tally.boards, 8) << name;
        all.boards += tally.boards;
        all.missets += tally.missets;
    }
    EXPECT_LE(all.missets * 10, all.boards);
}
