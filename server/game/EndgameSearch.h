#pragma once

#include "server/game/KnownFinish.h"
#include "server/game/Simulation.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace server::game {

// The last few places of a board filled one card a turn, searched exactly: every card that may come
// next, each put where it is worth most knowing only the cards seen so far. A finished board is judged
// as `FinishJudge` judges it by `worth`, a board played outside fantasy land (one played in it is set
// whole), a mis-set held `missetAversion` below its score.
//
// A finished board in order is worth the sum of its rows' worths, so the last card of a row is never
// scored board by board: each free row's strengths are worked out once per card (once per pair of
// cards for a row with two places left), sorted with running sums of their worths, and the cards that
// keep the row in order with the rows around it read off as one range of strengths.
class EndgameSearch {
public:
    EndgameSearch(const ScoreModel& model, const RowWorth& worth, std::vector<CardId> unseen, double missetAversion);
    ~EndgameSearch();

    // The board's expected worth when its free places are filled from the unseen cards.
    double expected(SimBoard& board);
    // The board's expected worth when the `index`th unseen card comes next and is put where it is worth
    // most, the rest searched exactly.
    double expectedAfter(SimBoard& board, std::size_t index);
    // The same with the `index`th unseen card put in `row`.
    double expectedAfter(SimBoard& board, std::size_t index, int row);

    // Row strengths worked out and ranges read so far, a joker's row counted as its trials.
    double work() const { return m_work; }

    struct RowTable;
    struct PairTable;
    struct JokerRow;

private:
    struct Outcome {
        HandRank rank { 0 };
        const JokerRow* joker { nullptr };
    };

    double bestPlace(SimBoard& board, std::size_t index);
    double lastCard(SimBoard& board, int row);
    double lastPair(SimBoard& board, int row);
    double finished(const SimBoard& board);
    double judge(const std::array<Outcome, 3>& rows) const;
    Outcome outcomeOf(const SimRow& row, int rowIndex);
    // Where a row may lie to keep the board in order with the other two, full, rows; false when nowhere.
    bool window(const SimBoard& board, int row, HandRank& low, HandRank& high);
    double inOrder(int row, HandRank rank) const { return m_rowWorth[row][rank]; }

    const RowTable& rowTable(const SimRow& row, int rowIndex);
    const PairTable& pairTable(const SimRow& row, int rowIndex);
    const JokerRow& jokerRow(const SimRow& row, int rowIndex);

    const ScoreModel& m_model;
    std::vector<CardId> m_unseen;
    std::size_t m_jokerIndex; // of the joker among the unseen cards, or their count when it is not there
    std::array<std::vector<double>, 3> m_rowWorth; // by row and strength, fantasy land counted on the top
    std::array<std::vector<double>, 3> m_jokerChoice; // what the joker's stand-in is chosen by: royalty and fantasy land
    double m_misset;
    std::vector<bool> m_used;
    std::vector<std::size_t> m_usedList;
    std::unordered_map<std::uint64_t, std::unique_ptr<RowTable>> m_rowTables;
    std::unordered_map<std::uint64_t, std::unique_ptr<PairTable>> m_pairTables;
    std::unordered_map<std::uint64_t, std::unique_ptr<JokerRow>> m_jokerRows;
    double m_work { 0 };
};

}
