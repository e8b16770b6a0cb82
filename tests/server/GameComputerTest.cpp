#include "GameTestSupport.h"

#include "server/game/ComputerPlayer.h"
#include "server/game/PlayerView.h"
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
        const Tally tally = playGames(name, 100, 1, 2);
        EXPECT_EQ(tally.boards, 4) << name;
        all.boards += tally.boards;
        all.missets += tally.missets;
    }
    EXPECT_LE(all.missets * 10, all.boards);
}

TEST(GameComputer, NeverMissetsWhenTheLastCardsCanBeSetSafely)
{
    const ScoringRules scoring = rules(builtinRules("Pineapple"));
    // Queens on top would beat the middle's fours; the computer must keep them apart.
    TarrowindHand hand = gametest::hand("QS|2D", "4S|4D|6C|7C", "AS|AD|AH|KC|KD");
    hand.m_playableCards = { "QH", "5H", "8D" };
    const TurnPlay play = chooseComputerTurn(hand, false, scoring);
    ASSERT_TRUE(play.discard);
    TarrowindHand after = hand;
    for (int row = SHORT; row <= LONG; ++row)
        after.m_rows[row].insert(after.m_rows[row].end(), play.added[row].begin(), play.added[row].end());
    EXPECT_FALSE(evaluateBoard(after).value().isMisset());
    EXPECT_EQ(chooseComputerTurn(hand, false, scoring).added, play.added); // deterministic
}

TEST(GameComputer, GivesTheJokerTheCardOfTheStrongestBoard)
{
    const ScoringRules scoring = rules(builtinRules("Wild Joker "));
    TarrowindHand hand = gametest::hand("2S|3D", "7S|7D|8C|9C|JH", "AS|AD|AH|RR|KD");
    hand.m_playableCards = { "4C" };
    const TurnPlay play = chooseComputerTurn(hand, false, scoring);
    ASSERT_TRUE(play.jokerValue);
    EXPECT_EQ(play.added[SHORT], (std::vector<std::string> { "4C" }));
    std::vector<Card> bottom = gametest::cards("AS|AD|AH|KD");
    bottom.push_back(parseCard(*play.jokerValue).value());
    EXPECT_EQ(evaluateRow(bottom).category, Category::QUADS);
}

namespace {

// The `gameData` a client sends after placing `play` on the view it was shown.
std::string clientSubmission(const Game& view, const std::string& player, const TurnPlay& play)
{
    TarrowindHand hand = *view.hand(player);
    for (int row = SHORT; row <= LONG; ++row)
        hand.m_rows[row].insert(hand.m_rows[row].end(), play.added[row].begin(), play.added[row].end());
    if (play.discard)
        hand.m_discard = play.discard;
    if (play.jokerValue) {
        for (int row = SHORT; row <= LONG; ++row) {
            auto joker = std::find(hand.m_rows[row].begin(), hand.m_rows[row].end(), "RR");
            if (joker == hand.m_rows[row].end())
                continue;
            hand.m_rows[row].erase(joker);
            hand.m_rows[row].push_back(*play.jokerValue);
            hand.m_jokerValue = play.jokerValue;
            hand.m_jokerWhichHand = row;
        }
    }
    Game sent = view;
    sent.m_playerHands[player] = hand;
    return sent.serialize();
}

}

TEST(GameComputer, PlaysAGameAgainstAPersonToTheEnd)
{
    const ScoringRules scoring = rules(gametest::rulesWith(builtinRules("Wild Pineapple"), { { "m_rounds", 2 } }));
    Game game = startGame(newInvitation("1", HUMAN, COMPUTER), scoring, 61).value();
    for (std::uint64_t seed = 61; game.state() != GAME_DONE; ++seed) {
        if (game.state() == ROUND_DONE)
            game = dealNextRound(game, scoring, seed).value();
        while (game.isPlaying()) {
            if (game.m_whosTurn == COMPUTER) {
                TurnOutcome outcome = playComputerTurns(game, scoring, seed, COMPUTER);
                ASSERT_EQ(outcome.verdict, TurnVerdict::ACCEPTED) << outcome.message;
                game = outcome.game;
                continue;
            }
            // The person places what they were shown and sends the whole record, as the table does.
            const Game view = viewFor(game, scoring, HUMAN);
            const TurnPlay play = chooseComputerTurn(*view.hand(HUMAN), view.isInFantasyLand(HUMAN), scoring);
            TurnOutcome outcome = submitTurn(game, scoring, seed, HUMAN, clientSubmission(view, HUMAN, play));
            ASSERT_EQ(outcome.verdict, TurnVerdict::ACCEPTED) << outcome.message;
            game = outcome.game;
        }
    }
    EXPECT_TRUE(game.m_winner);
    EXPECT_EQ(game.total(HUMAN) + game.total(COMPUTER), 0);
}
