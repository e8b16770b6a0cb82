#include "GameTestSupport.h"

#include "server/game/EndgameSearch.h"

#include <gtest/gtest.h>

#include <random>

using namespace server::game;
using gametest::builtinRules;
using gametest::rules;
using gametest::simBoard;

namespace {

constexpr double AVERSION = 8;

// The end game searched the plain way: every finished board scored on its own.
class EveryBoard {
public:
    EveryBoard(const ScoreModel& model, const RowWorth& worth, std::vector<CardId> unseen)
        : m_model(model)
        , m_worth(worth)
        , m_unseen(std::move(unseen))
    {
    }

    double expected(SimBoard& board)
    {
        if (board.isComplete())
            return worthOf(board);
        double total = 0;
        int count = 0;
        for (std::size_t index = 0; index < m_unseen.size(); ++index) {
            if (m_used[index])
                continue;
            total += expectedAfter(board, index);
            ++count;
        }
        return total / count;
    }

    double expectedAfter(SimBoard& board, std::size_t index)
    {
        m_used[index] = true;
        double best = -1e18;
        for (int row = SHORT; row <= LONG; ++row) {
            if (board.rows[row].isFull())
                continue;
            board.rows[row].add(m_unseen[index]);
            best = std::max(best, expected(board));
            --board.rows[row].size;
        }
        m_used[index] = false;
        return best;
    }

private:
    double worthOf(const SimBoard& board) const
    {
        const FinishJudge judge { m_model, false, nullptr, false, &m_worth, AVERSION };
        return judge(finishBoard(board, m_model, false).ranks);
    }

    const ScoreModel& m_model;
    const RowWorth& m_worth;
    std::vector<CardId> m_unseen;
    std::array<bool, CARD_IDS + 1> m_used {};
};

// Worths with the rules' royalties and some noise, so that no order of the strengths is taken for granted.
RowWorth noisyWorth(const ScoreModel& model, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> noise(-2, 2);
    RowWorth worth;
    for (int row = SHORT; row <= LONG; ++row) {
        for (std::size_t rank = 0; rank < HandTables::get().rankCount(); ++rank)
            worth[row].push_back(model.royalty(row, static_cast<HandRank>(rank)) + noise(random));
    }
    return worth;
}

struct Position {
    SimBoard board;
    std::vector<CardId> unseen;
};

// A board with `free` places left, spread over the rows at random, and `unseenCount` cards still to come.
// Where the deck holds the joker, `joker` says where it is: on the board, among the unseen cards, or neither.
enum class Joker { NOWHERE, ON_BOARD, UNSEEN };

Position position(std::mt19937_64& random, int free, std::size_t unseenCount, Joker joker)
{
    std::vector<CardId> deck;
    for (CardId card = 0; card < CARD_IDS; ++card)
        deck.push_back(card);
    std::shuffle(deck.begin(), deck.end(), random);
    if (joker == Joker::ON_BOARD)
        deck.insert(deck.begin() + static_cast<long>(random() % static_cast<unsigned>(BOARD_SIZE - free)), JOKER_ID);
    Position made;
    std::array<int, 3> places { 3, 5, 5 };
    for (int left = free; left > 0;) {
        const int row = static_cast<int>(random() % 3);
        if (places[row] > 0)
            --places[row], --left;
    }
    std::size_t next = 0;
    for (int row = SHORT; row <= LONG; ++row) {
        for (int index = 0; index < places[row]; ++index)
            made.board.rows[row].add(deck[next++]);
    }
    made.unseen.assign(deck.begin() + static_cast<long>(next), deck.begin() + static_cast<long>(next + unseenCount));
    if (joker == Joker::UNSEEN)
        made.unseen[random() % made.unseen.size()] = JOKER_ID;
    return made;
}

struct Case {
    const char* rules;
    int free;
    std::size_t unseen;
    Joker joker;
    const char* changes { "{}" };
};

// Royalties that fall as the strength rises, so that the joker's best stand-in is not simply the strongest.
const char* const FALLING = R"({"m_MiddleFlush": 45, "m_LongFlush": 40, "m_LongTrips": 5})";

}

// The fast search finds the same worth as scoring every finished board, on its own, for each first card,
// and over the next cards taken a class of alike cards at a time, on random boards: every spread of the
// free places, the joker on the board, to come or absent, fantasy land to be won on the top row, and the
// joker's rows where its stand-in decides the order, under royalties that rise with the strength and
// ones that do not.
TEST(EndgameSearch, AgreesWithScoringEveryFinishedBoard)
{
    const Case cases[] = {
        { "Default", 1, 30, Joker::NOWHERE },
        { "Default", 2, 20, Joker::NOWHERE },
        { "Default", 3, 14, Joker::NOWHERE },
        { "Default", 4, 9, Joker::NOWHERE },
        { "Fantasy Land", 2, 20, Joker::NOWHERE },
        { "Fantasy Land", 3, 14, Joker::NOWHERE },
        { "Wild Joker ", 1, 20, Joker::ON_BOARD },
        { "Wild Joker ", 2, 14, Joker::ON_BOARD },
        { "Wild Joker ", 3, 10, Joker::ON_BOARD },
        { "Wild Joker ", 1, 20, Joker::UNSEEN },
        { "Wild Joker ", 2, 14, Joker::UNSEEN },
        { "Wild Joker ", 3, 10, Joker::UNSEEN },
        { "Wild Joker ", 1, 20, Joker::ON_BOARD, FALLING },
        { "Wild Joker ", 2, 14, Joker::ON_BOARD, FALLING },
        { "Wild Joker ", 2, 14, Joker::UNSEEN, FALLING },
    };
    std::mt19937_64 random(18);
    for (const Case& test : cases) {
        const ScoringRules scoring = rules(gametest::rulesWith(builtinRules(test.rules), nlohmann::json::parse(test.changes)));
        const ScoreModel model(scoring, false);
        for (int trial = 0; trial < 12; ++trial) {
            const RowWorth worth = noisyWorth(model, random);
            Position at = position(random, test.free, test.unseen, test.joker);
            EveryBoard plain(model, worth, at.unseen);
            EndgameSearch fast(model, worth, at.unseen, AVERSION);
            const std::string where = std::string(test.rules) + " free " + std::to_string(test.free) + " trial " + std::to_string(trial);
            const double expected = plain.expected(at.board);
            EXPECT_NEAR(fast.expected(at.board), expected, 1e-9) << where;
            double total = 0;
            std::size_t cards = 0;
            for (const EndgameSearch::Draw& draw : fast.draws(at.board)) {
                total += static_cast<double>(draw.alike) * fast.expectedAfter(at.board, draw.index);
                cards += draw.alike;
            }
            EXPECT_EQ(cards, at.unseen.size()) << where;
            EXPECT_NEAR(total / static_cast<double>(cards), expected, 1e-9) << where;
            for (std::size_t index = 0; index < at.unseen.size(); index += 3)
                EXPECT_NEAR(fast.expectedAfter(at.board, index), plain.expectedAfter(at.board, index), 1e-9) << where << " card " << index;
        }
    }
}

// Where a flush pays more than a straight flush, a row holding the joker beside four suited, connected
// cards is finished as a flush when the order allows either: below a royal flush in the middle, at the bottom.
TEST(EndgameSearch, GivesTheJokerTheStandInThatPaysMost)
{
    const ScoringRules scoring = rules(gametest::rulesWith(builtinRules("Wild Joker "), nlohmann::json::parse(FALLING)));
    const ScoreModel model(scoring, false);
    const char* const boards[][3] = {
        { "2C|3D", "5H|6H|7H|8H|RR", "10S|JS|QS|KS|AS" },
        { "2C|3D", "KS|KD|4C|4D|9S", "5H|6H|7H|8H|RR" },
        { "2C", "KS|KD|4C|4D", "5H|6H|7H|8H|RR" },
    };
    std::vector<CardId> unseen;
    for (const char* code : { "2D", "3C", "9D", "9C", "QD", "AD", "AH", "4S", "7D", "JD", "10C", "5S" })
        unseen.push_back(parseCardId(code).value());
    std::mt19937_64 random(7);
    const RowWorth worth = noisyWorth(model, random);
    for (const auto& rows : boards) {
        SimBoard board = simBoard(rows[0], rows[1], rows[2]);
        EveryBoard plain(model, worth, unseen);
        EndgameSearch fast(model, worth, unseen, AVERSION);
        EXPECT_NEAR(fast.expected(board), plain.expected(board), 1e-9) << rows[1] << " over " << rows[2];
    }
}
