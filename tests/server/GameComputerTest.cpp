#include "GameTestSupport.h"

#include "server/game/ComputerPlayer.h"
#include "server/game/Deck.h"
#include "server/game/FantasySetting.h"
#include "server/game/KnownFinish.h"
#include "server/game/PlayerView.h"
#include "server/game/Round.h"

#include <gtest/gtest.h>

#include <bit>

using namespace server::game;
using gametest::builtinRules;
using gametest::cardIds;
using gametest::rules;
using gametest::simBoard;

namespace {

const std::string HUMAN = "human";
const std::string COMPUTER = "computer";

// A light budget keeps the sanitized test runs short; the choices are made the same way as at full budget.
const ComputerBudget SMALL { 400, 12 };

struct Tally {
    int boards { 0 };
    int missets { 0 };
};

// Two computers play a whole game of every built-in variant from a seed.
Tally playGames(const std::string& rulesName, std::uint64_t firstSeed, int games, int rounds, const ComputerBudget& budget)
{
    const ScoringRules scoring = rules(builtinRules(rulesName));
    Tally tally;
    for (int index = 0; index < games; ++index) {
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(index) * 7919;
        Game game = startGame(newInvitation("1", HUMAN, COMPUTER), scoring, seed).value();
        for (int round = 1; round <= rounds; ++round) {
            while (game.isPlaying()) {
                TurnOutcome outcome = playComputerTurns(game, scoring, seed + round, *game.m_whosTurn, budget);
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
        const Tally tally = playGames(name, 100, 1, 2, SMALL);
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

namespace {

TarrowindHand afterPlay(TarrowindHand hand, const TurnPlay& play)
{
    for (int row = SHORT; row <= LONG; ++row)
        hand.m_rows[row].insert(hand.m_rows[row].end(), play.added[row].begin(), play.added[row].end());
    if (play.jokerValue)
        for (auto& cards : hand.m_rows)
            std::replace(cards.begin(), cards.end(), std::string("RR"), *play.jokerValue);
    return hand;
}

// Whether some unseen cards fill the free places without a mis-set.
bool canFinishLegally(const TarrowindHand& hand, const std::vector<std::string>& unseen)
{
    int row = SHORT;
    while (row <= LONG && hand.m_rows[row].size() == ROW_CAPACITY[row])
        ++row;
    if (row > LONG)
        return !evaluateBoard(hand).value().isMisset();
    for (const std::string& card : unseen) {
        TarrowindHand next = hand;
        next.m_rows[row].push_back(card);
        std::vector<std::string> rest = unseen;
        std::erase(rest, card);
        if (canFinishLegally(next, rest))
            return true;
    }
    return false;
}

std::vector<std::string> unseenBy(const TarrowindHand& hand, const TurnPlay& play)
{
    std::vector<std::string> unseen = Deck::ordered(false);
    for (const auto& row : hand.m_rows)
        for (const std::string& card : row)
            std::erase(unseen, card);
    for (const std::string& card : hand.m_playableCards)
        std::erase(unseen, card);
    (void)play;
    return unseen;
}

}

TEST(GameComputer, NeverLeavesABoardBeyondSavingWhileAPlacementKeepsIt)
{
    struct Case {
        const char* rules;
        const char* top;
        const char* middle;
        const char* bottom;
        const char* dealt;
    };
    const Case cases[] = {
        // Kings belong below the middle's queens, not on top.
        { "Default", "2S|3D", "QS|QD|5C|6C|7H", "AS|AD|9C|9D", "KS" },
        { "Default", "2S|3D|4C", "QS|QD|5C|6C", "AS|AD|9C|9D|8H", "AH" },
        // Only the bottom can take the ace and keep beating the middle's pair of queens.
        { "Default", "2S", "QS|QD|5C|6C|7H", "AS|KD|9C|4D", "AH" },
        { "Default", "2S", "QS|QD|5C|6C|7H", "AS|KD|9C|4D", "3H" },
        // Four places free: a deuce in the middle leaves its fives under the top's kings for good.
        { "Default", "KH|KD", "5S|5D|7C|8C", "AS|AD|9C", "2H" },
        // Pineapple: one of three goes, the two kept must not sink the board.
        { "Pineapple", "JS|2D", "4S|4D|6C|7C", "AS|AD|KH|KC", "JH|5H|8D" },
        { "Pineapple", "3S", "9S|9D|6C|7C|2H", "KS|KD|AH|4C", "9H|AC|5S" },
    };
    for (const Case& c : cases) {
        const ScoringRules scoring = rules(builtinRules(c.rules));
        TarrowindHand hand = gametest::hand(c.top, c.middle, c.bottom);
        hand.m_playableCards = splitCodes(c.dealt);
        const ComputerView view = computerView(hand, false, scoring, 7);
        const TurnPlay play = chooseComputerTurn(view, scoring, SMALL);
        const TarrowindHand after = afterPlay(hand, play);
        ASSERT_EQ(after.placedCount() + (play.discard ? 1 : 0), hand.placedCount() + hand.m_playableCards.size()) << c.dealt;
        EXPECT_TRUE(canFinishLegally(after, unseenBy(hand, play))) << c.top << " / " << c.middle << " / " << c.bottom << " + " << c.dealt;
    }
}

TEST(GameComputer, SetsAWholeFantasyLandHandLegally)
{
    struct Case {
        const char* rules;
        const char* dealt;
    };
    const Case cases[] = {
        { "Fantasy Land", "AS|KD|QH|JC|9S|8D|7H|6C|5S|4D|3H|2C|2D" },
        { "Fantasy Land", "QS|QD|KH|KC|AS|AD|7H|7C|5S|5D|3H|3C|2D" }, // tempting queens on top
        { "Pineapple", "AS|AD|AH|KC|KS|9D|9H|8C|6S|5D|4H|3C|2D|2S" },
        { "Wild Joker ", "RR|KD|QH|JC|9S|8D|7H|6C|5S|4D|3H|2C|2D" },
        { "Wild Pineapple", "RR|QS|QD|5H|7C|9S|JD|2H|3C|4S|8D|10H|KC|AD" },
    };
    for (const Case& c : cases) {
        const ScoringRules scoring = rules(builtinRules(c.rules));
        TarrowindHand hand;
        hand.m_playableCards = splitCodes(c.dealt);
        const TurnPlay play = chooseComputerTurn(computerView(hand, true, scoring, 3), scoring, SMALL);
        const TarrowindHand after = afterPlay(hand, play);
        ASSERT_TRUE(after.isComplete()) << c.dealt;
        EXPECT_EQ(play.discard.has_value(), hand.m_playableCards.size() == 14) << c.dealt;
        EXPECT_FALSE(evaluateBoard(after).value().isMisset()) << c.dealt;
    }
}

TEST(GameComputer, AWholeFantasyLandHandGetsTheSettingWorthMost)
{
    const ScoreModel model(rules(builtinRules("Fantasy Land")), false);
    const HandTables& tables = HandTables::get();
    // Royalties, and a little for every step of strength so that stronger rows are worth more.
    RowWorth worth;
    for (int row = SHORT; row <= LONG; ++row) {
        for (std::size_t rank = 0; rank < tables.rankCount(); ++rank)
            worth[row].push_back(model.royalty(row, static_cast<HandRank>(rank)) + (1 + row) * 1e-4 * static_cast<double>(rank));
    }
    auto valueOf = [&](const std::array<std::vector<CardId>, 3>& rows) {
        const BoardRanks ranks { { rankThree(rows[SHORT][0], rows[SHORT][1], rows[SHORT][2]),
            rankFive(rows[MIDDLE][0], rows[MIDDLE][1], rows[MIDDLE][2], rows[MIDDLE][3], rows[MIDDLE][4]),
            rankFive(rows[LONG][0], rows[LONG][1], rows[LONG][2], rows[LONG][3], rows[LONG][4]) } };
        if (ranks.isMisset())
            return -1e9;
        double value = worth[SHORT][ranks.rows[SHORT]] + worth[MIDDLE][ranks.rows[MIDDLE]] + worth[LONG][ranks.rows[LONG]];
        return value + (model.earnsFantasyLand(ranks, true) ? model.fantasyWorth() : 0);
    };
    for (const char* dealt : { "AS|KD|QH|JC|9S|8D|7H|6C|5S|4D|3H|2C|2D", "QS|QD|KH|KC|AS|AD|7H|7C|5S|5D|3H|3C|2D",
             "9H|10H|JH|QH|KH|2S|2D|2C|7S|7D|4C|8S|AD" }) {
        const std::vector<CardId> cards = cardIds(dealt);
        // Every way to deal the thirteen cards into the rows.
        double most = -1e9;
        for (unsigned bottom = 0; bottom < (1u << 13); ++bottom) {
            if (std::popcount(bottom) != 5)
                continue;
            for (unsigned middle = 0; middle < (1u << 13); ++middle) {
                if (std::popcount(middle) != 5 || (middle & bottom))
                    continue;
                std::array<std::vector<CardId>, 3> rows;
                for (std::size_t index = 0; index < cards.size(); ++index)
                    rows[bottom >> index & 1 ? LONG : middle >> index & 1 ? MIDDLE : SHORT].push_back(cards[index]);
                most = std::max(most, valueOf(rows));
            }
        }
        const FantasySetting setting = setWholeHand(cards, worth, model);
        ASSERT_TRUE(setting.legal) << dealt;
        EXPECT_NEAR(valueOf(setting.rows), most, 1e-9) << dealt;
    }
}

TEST(GameComputer, ChoosesFromWhatItMaySeeAndReplaysFromTheSeed)
{
    const ScoringRules scoring = rules(builtinRules("Pineapple"));
    Game game = startGame(newInvitation("1", HUMAN, COMPUTER), scoring, 5).value();
    while (game.m_whosTurn == HUMAN || game.hand(COMPUTER)->placedCount() < 5) {
        const std::string player = *game.m_whosTurn;
        TurnOutcome outcome = playComputerTurns(game, scoring, 5, player, SMALL);
        ASSERT_EQ(outcome.verdict, TurnVerdict::ACCEPTED) << outcome.message;
        game = outcome.game;
    }
    ASSERT_EQ(game.m_whosTurn, COMPUTER);
    ASSERT_FALSE(game.hand(HUMAN)->m_playableCards.empty() && !game.hand(HUMAN)->m_discard);
    // The other player's hidden cards differ; nothing the computer may see does.
    Game other = game;
    TarrowindHand& theirs = other.m_playerHands[HUMAN];
    theirs.m_playableCards = { "AS", "AD", "AH" };
    theirs.m_discard = "KS";
    const TurnPlay play = chooseComputerTurn(computerView(game, scoring, COMPUTER, 5), scoring, SMALL);
    EXPECT_EQ(chooseComputerTurn(computerView(other, scoring, COMPUTER, 5), scoring, SMALL).added, play.added);
    EXPECT_EQ(chooseComputerTurn(computerView(game, scoring, COMPUTER, 5), scoring, SMALL).added, play.added);
    const ComputerView view = computerView(game, scoring, COMPUTER, 5);
    for (const std::string& hidden : game.hand(HUMAN)->m_playableCards) {
        const std::vector<CardId> unseen = view.unseen(false);
        EXPECT_NE(std::find(unseen.begin(), unseen.end(), parseCardId(hidden).value()), unseen.end()) << hidden;
    }
}

TEST(GameComputer, KnownCardsAreSetInOrderWhereAnySettingKeepsIt)
{
    const ScoreModel model(rules(builtinRules("Wild Joker ")), false);
    auto rank = [&](const std::string& codes) {
        const std::vector<CardId> c = cardIds(codes);
        return c.size() == 3 ? rankThree(c[0], c[1], c[2]) : rankFive(c[0], c[1], c[2], c[3], c[4]);
    };
    struct Case {
        const char* top;
        const char* middle;
        const char* bottom;
        const char* known;
        bool misset;
        const char* expectedBottom; // "" when any bottom will do
    };
    const Case cases[] = {
        // The third queen would put trips on top of two pair: it goes lower.
        { "QS|QD", "5S|5D|9C|9H", "AS|AD|AH|KC", "QH|2C|3D", false, "" },
        // The joker completes the bottom's straight flush; the other two fill the top and middle.
        { "2S|3D", "KS|KD|4C|4H", "7C|8C|9C|10C", "RR|5D|6H", false, "7C|8C|9C|10C|JC" },
        // No card lifts the middle above the aces on top.
        { "AS|AD", "2C|3D|4H|7S", "KS|QD|9C|8H", "5C|6D|JH", true, "" },
    };
    for (const Case& c : cases) {
        const SimBoard board = simBoard(c.top, c.middle, c.bottom);
        const std::vector<CardId> known = cardIds(c.known);
        const KnownFinish best = bestKnownFinish(board, known, FinishJudge { model });
        EXPECT_EQ(best.misset, c.misset) << c.known;
        EXPECT_EQ(best.ranks.isMisset(), c.misset) << c.known;
        if (*c.expectedBottom) {
            EXPECT_EQ(best.ranks.rows[LONG], rank(c.expectedBottom)) << c.known;
        }
    }
}
