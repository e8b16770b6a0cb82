#include "GameTestSupport.h"

#include "server/game/KnownFinish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace server::game;
using gametest::builtinRules;
using gametest::rules;

namespace {

constexpr HandRank NONE = 0xffff;

HandRank plainRank(const std::vector<CardId>& cards)
{
    return cards.size() == 3 ? rankThree(cards[0], cards[1], cards[2]) : rankFive(cards[0], cards[1], cards[2], cards[3], cards[4]);
}

// A full row's strength, a joker in it standing as the strongest card that keeps it within `cap`
// (the weakest when none does), found by trying every card.
HandRank rowRank(std::vector<CardId> cards, HandRank cap)
{
    const auto joker = std::find(cards.begin(), cards.end(), JOKER_ID);
    if (joker == cards.end())
        return plainRank(cards);
    HandRank best = NONE, lowest = NONE;
    for (CardId card = 0; card < CARD_IDS; ++card) {
        *joker = card;
        const HandRank rank = plainRank(cards);
        lowest = std::min(lowest, rank);
        if (rank <= cap && (best == NONE || rank > best))
            best = rank;
    }
    return best == NONE ? lowest : best;
}

// Calls `visit(rows)` with every way to deal `cards` into the board's rows, whatever their sizes then.
template <typename Visit>
void forEachDealing(const SimBoard& board, const std::vector<CardId>& cards, Visit visit)
{
    int ways = 1;
    for (std::size_t index = 0; index < cards.size(); ++index)
        ways *= 3;
    for (int way = 0; way < ways; ++way) {
        std::array<std::vector<CardId>, 3> rows;
        for (int row = SHORT; row <= LONG; ++row)
            rows[row].assign(board.rows[row].cards.begin(), board.rows[row].cards.begin() + board.rows[row].size);
        for (std::size_t index = 0, digits = static_cast<std::size_t>(way); index < cards.size(); ++index, digits /= 3)
            rows[digits % 3].push_back(cards[index]);
        visit(rows);
    }
}

// Full rows' strengths, a joker standing row by row from the bottom as the strongest card that keeps
// its row below the one under it.
BoardRanks ranksOf(const std::array<std::vector<CardId>, 3>& rows)
{
    BoardRanks ranks;
    ranks.rows[LONG] = rowRank(rows[LONG], NONE);
    ranks.rows[MIDDLE] = rowRank(rows[MIDDLE], ranks.rows[LONG]);
    ranks.rows[SHORT] = rowRank(rows[SHORT], ranks.rows[MIDDLE]);
    return ranks;
}

constexpr std::array<std::size_t, 3> CAPACITY { 3, 5, 5 };

// The best finish found by trying every way to deal `cards` into the free places.
double bruteBest(const SimBoard& board, const std::vector<CardId>& cards, const FinishJudge& judge)
{
    double best = -1e18;
    forEachDealing(board, cards, [&](const std::array<std::vector<CardId>, 3>& rows) {
        if (rows[SHORT].size() == CAPACITY[SHORT] && rows[MIDDLE].size() == CAPACITY[MIDDLE] && rows[LONG].size() == CAPACITY[LONG])
            best = std::max(best, judge(ranksOf(rows)));
    });
    return best;
}

// What a finished board is worth to the finishes that do not know every card: its score, less the
// aversion when it is mis-set.
double averse(const FinishJudge& judge, const std::array<std::vector<CardId>, 3>& rows, double missetAversion)
{
    const BoardRanks ranks = ranksOf(rows);
    return judge(ranks) - (ranks.isMisset() ? missetAversion : 0);
}

// The best setting of `cards` into all the free places but one, found by trying every way of dealing
// them, each judged on average over `lastCards` in the place left.
double bruteBestBeforeLast(const SimBoard& board, const std::vector<CardId>& cards, const std::vector<CardId>& lastCards,
    const FinishJudge& judge, double missetAversion)
{
    double best = -1e18;
    forEachDealing(board, cards, [&](const std::array<std::vector<CardId>, 3>& rows) {
        int open = -1, over = 0;
        for (int row = SHORT; row <= LONG; ++row) {
            if (rows[row].size() + 1 == CAPACITY[row])
                open = row;
            else if (rows[row].size() != CAPACITY[row])
                ++over;
        }
        if (open < 0 || over)
            return;
        double total = 0;
        for (CardId last : lastCards) {
            std::array<std::vector<CardId>, 3> finished = rows;
            finished[open].push_back(last);
            total += averse(judge, finished, missetAversion);
        }
        best = std::max(best, total / static_cast<double>(lastCards.size()));
    });
    return best;
}

// The best setting of `cards` into all the free places but two, found by trying every way of dealing
// them: each judged on average over `secondCards`, each of those put in the open place that is worth
// most on average over `lastCards` in the other.
double bruteBestBeforeLastTwo(const SimBoard& board, const std::vector<CardId>& cards, const std::vector<CardId>& secondCards,
    const std::vector<CardId>& lastCards, const FinishJudge& judge, double missetAversion)
{
    double best = -1e18;
    forEachDealing(board, cards, [&](const std::array<std::vector<CardId>, 3>& rows) {
        std::vector<int> open;
        for (int row = SHORT; row <= LONG; ++row) {
            if (rows[row].size() > CAPACITY[row])
                return;
            for (std::size_t size = rows[row].size(); size < CAPACITY[row]; ++size)
                open.push_back(row);
        }
        if (open.size() != 2)
            return;
        double total = 0;
        for (CardId second : secondCards) {
            double bestPlace = -1e18;
            for (int first = 0; first < 2; ++first) {
                double sum = 0;
                for (CardId last : lastCards) {
                    std::array<std::vector<CardId>, 3> finished = rows;
                    finished[open[first]].push_back(second);
                    finished[open[1 - first]].push_back(last);
                    sum += averse(judge, finished, missetAversion);
                }
                bestPlace = std::max(bestPlace, sum / static_cast<double>(lastCards.size()));
            }
            total += bestPlace;
        }
        best = std::max(best, total / static_cast<double>(secondCards.size()));
    });
    return best;
}

// Row worths that rise with strength, the middle's and top's faster, so order costs something.
RowWorth risingWorth()
{
    RowWorth worth;
    for (int row = SHORT; row <= LONG; ++row) {
        for (std::size_t rank = 0; rank < HandTables::get().rankCount(); ++rank)
            worth[row].push_back(static_cast<double>(rank) * (3 - row) / 1000.0);
    }
    return worth;
}

// A board with `free` places left and the cards to come, dealt at random (with the joker when `joker`).
std::pair<SimBoard, std::vector<CardId>> randomFinish(std::mt19937& random, int free, bool joker)
{
    std::vector<CardId> deck;
    for (CardId card = 0; card < CARD_IDS; ++card)
        deck.push_back(card);
    if (joker)
        deck.push_back(JOKER_ID);
    std::shuffle(deck.begin(), deck.end(), random);
    SimBoard board;
    std::size_t next = 0;
    for (int placed = 0; placed < static_cast<int>(BOARD_SIZE) - free; ++placed) {
        int row = static_cast<int>(random() % 3);
        while (board.rows[row].isFull())
            row = (row + 1) % 3;
        board.rows[row].add(deck[next++]);
    }
    // The joker, when it is in play, is always among the cards: on the board or to come.
    if (joker && board.jokerRow() < 0 && std::find(deck.begin(), deck.begin() + static_cast<long>(next + free), JOKER_ID) == deck.begin() + static_cast<long>(next + free))
        deck[next] = JOKER_ID;
    return { board, std::vector<CardId>(deck.begin() + static_cast<long>(next), deck.begin() + static_cast<long>(next + free)) };
}

// The other board, finished at random without the joker.
BoardRanks randomFinished(std::mt19937& random)
{
    const SimBoard board = randomFinish(random, 0, false).first;
    std::array<std::vector<CardId>, 3> rows;
    for (int row = SHORT; row <= LONG; ++row)
        rows[row].assign(board.rows[row].cards.begin(), board.rows[row].cards.begin() + board.rows[row].size);
    return ranksOf(rows);
}

// Up to `count` cards neither on the board nor among `cards`, picked at random in order, each up to
// `gap` cards after the one before.
std::vector<CardId> notSeen(std::mt19937& random, const SimBoard& board, const std::vector<CardId>& cards, std::size_t count, unsigned gap)
{
    std::vector<CardId> picked;
    for (CardId card = 0; card < CARD_IDS && picked.size() < count; card = static_cast<CardId>(card + 1 + random() % gap)) {
        bool seen = std::find(cards.begin(), cards.end(), card) != cards.end();
        for (const SimRow& row : board.rows)
            seen = seen || std::find(row.cards.begin(), row.cards.begin() + row.size, card) != row.cards.begin() + row.size;
        if (!seen)
            picked.push_back(card);
    }
    return picked;
}

}

// The fastest finish must still be the best one: checked on random boards against every way of
// dealing the cards, judged on the board's own worth, against a finished other board and by row worths.
TEST(KnownFinish, FindsTheBestOfEverySettingOnRandomBoards)
{
    std::mt19937 random(20261228);
    for (const char* rulesName : { "Default", "Wild Joker " }) {
        const ScoreModel model(rules(builtinRules(rulesName)), false);
        const bool joker = model.jokers();
        const RowWorth worth = risingWorth();
        for (int free = 1; free <= 8; ++free) {
            for (int trial = 0; trial < 12; ++trial) {
                const auto [board, cards] = randomFinish(random, free, joker);
                const BoardRanks theirs = randomFinished(random);
                for (const FinishJudge& judge : { FinishJudge { model }, FinishJudge { model, false, &theirs }, FinishJudge { model, false, nullptr, false, &worth, 7 } }) {
                    const KnownFinish best = bestKnownFinish(board, cards, judge);
                    SCOPED_TRACE(testing::Message() << rulesName << ", " << free << " free, trial " << trial << (judge.theirs ? ", against a board" : judge.worth ? ", by row worths" : ""));
                    EXPECT_DOUBLE_EQ(best.value, bruteBest(board, cards, judge));
                    EXPECT_DOUBLE_EQ(judge(best.ranks), best.value);
                    EXPECT_EQ(best.misset, best.ranks.isMisset());
                }
            }
        }
    }
}

// Setting all but the last card, by row shares and cached rows, must find what trying every setting
// against every last card finds: random boards and last cards, with and without the joker, under each
// judge, against finished boards that are in order, mis-set and in fantasy land.
TEST(KnownFinish, SetsAllButTheLastCardAsTryingEverySettingDoes)
{
    std::mt19937 random(20261229);
    for (const char* rulesName : { "Default", "Wild Joker " }) {
        const ScoreModel model(rules(builtinRules(rulesName)), false);
        const bool joker = model.jokers();
        const RowWorth worth = risingWorth();
        for (int free = 2; free <= 9; ++free) {
            for (int trial = 0; trial < 8; ++trial) {
                auto [board, cards] = randomFinish(random, free, joker);
                cards.pop_back();
                // Last cards from those not yet seen, the joker among them now and then.
                std::vector<CardId> lastCards = notSeen(random, board, cards, 1 + static_cast<std::size_t>(trial % 6), 9);
                ASSERT_FALSE(lastCards.empty());
                if (joker && trial % 3 == 0 && board.jokerRow() < 0 && std::find(cards.begin(), cards.end(), JOKER_ID) == cards.end())
                    lastCards.back() = JOKER_ID;
                const BoardRanks theirs = randomFinished(random);
                const BoardRanks theirsMisset { { theirs.rows[LONG], theirs.rows[MIDDLE], 0 } };
                const double aversion = 1 + trial;
                for (const FinishJudge& judge : { FinishJudge { model }, FinishJudge { model, false, &theirs }, FinishJudge { model, false, &theirs, true },
                         FinishJudge { model, true, &theirs }, FinishJudge { model, false, &theirsMisset }, FinishJudge { model, false, nullptr, false, &worth, 7 } }) {
                    SCOPED_TRACE(testing::Message() << rulesName << ", " << free << " free, trial " << trial << ", " << lastCards.size() << " last cards"
                                                    << (judge.theirs ? ", against a board" : judge.worth ? ", by row worths" : ""));
                    const KnownFinish best = bestFinishBeforeLast(board, cards, lastCards, judge, aversion);
                    EXPECT_DOUBLE_EQ(best.value, bruteBestBeforeLast(board, cards, lastCards, judge, aversion));
                }
            }
        }
    }
}

// Setting all but the last two cards, the second of them placed knowing only itself, must find what
// trying every setting against every second and last card finds: random boards, one to four imagined
// cards of each kind, under each judge. With the joker on the board or among the cards, and beyond
// what its tables hold, the finish knows the first second card.
TEST(KnownFinish, SetsAllButTheLastTwoCardsAsTryingEverySettingDoes)
{
    std::mt19937 random(20261230);
    for (const char* rulesName : { "Default", "Wild Joker " }) {
        const ScoreModel model(rules(builtinRules(rulesName)), false);
        const RowWorth worth = risingWorth();
        for (int free = 2; free <= 9; ++free) {
            for (int trial = 0; trial < 8; ++trial) {
                auto [board, cards] = randomFinish(random, free, model.jokers());
                cards.resize(cards.size() - 2);
                const std::size_t seconds = 1 + static_cast<std::size_t>(trial % 4), lasts = 1 + static_cast<std::size_t>((trial + 1) % 4);
                std::vector<CardId> imagined = notSeen(random, board, cards, seconds + lasts, 4);
                ASSERT_EQ(imagined.size(), seconds + lasts);
                const std::vector<CardId> secondCards(imagined.begin(), imagined.begin() + static_cast<long>(seconds));
                const std::vector<CardId> lastCards(imagined.begin() + static_cast<long>(seconds), imagined.end());
                const bool knowsSecond = free > 8 || board.jokerRow() >= 0 || std::find(cards.begin(), cards.end(), JOKER_ID) != cards.end();
                std::vector<CardId> withSecond = cards;
                withSecond.push_back(secondCards.front());
                const BoardRanks theirs = randomFinished(random);
                const BoardRanks theirsMisset { { theirs.rows[LONG], theirs.rows[MIDDLE], 0 } };
                const double aversion = 1 + trial;
                for (const FinishJudge& judge : { FinishJudge { model }, FinishJudge { model, false, &theirs }, FinishJudge { model, false, &theirs, true },
                         FinishJudge { model, true, &theirs }, FinishJudge { model, false, &theirsMisset }, FinishJudge { model, false, nullptr, false, &worth, 7 } }) {
                    SCOPED_TRACE(testing::Message() << rulesName << ", " << free << " free, trial " << trial << ", " << seconds << " second and "
                                                    << lasts << " last cards" << (judge.theirs ? ", against a board" : judge.worth ? ", by row worths" : ""));
                    const KnownFinish best = bestFinishBeforeLastTwo(board, cards, secondCards, lastCards, judge, aversion);
                    EXPECT_DOUBLE_EQ(best.value, knowsSecond ? bruteBestBeforeLast(board, withSecond, lastCards, judge, aversion)
                                                             : bruteBestBeforeLastTwo(board, cards, secondCards, lastCards, judge, aversion));
                }
            }
        }
    }
}
