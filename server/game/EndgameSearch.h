#pragma once

#include "server/game/KnownFinish.h"
#include "server/game/Simulation.h"

#include <map>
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
// keep the row in order with the rows around it read off as one range of strengths. Cards that no
// finish can tell apart (alike in rank, of suits no row can still make a flush of) are searched once.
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

    // The cards that may come next on `board`, one of each class of cards that no finish of it (nor of the
    // board with one more card) tells apart, with how many are alike.
    struct Draw {
        std::size_t index { 0 }; // among the unseen cards
        std::size_t alike { 1 };
    };
    std::vector<Draw> draws(const SimBoard& board);

    // Row strengths worked out, ranges read and boards judged so far, a joker's row counted as its trials.
    double work() const { return m_work; }

    struct RowTable;
    struct PairTable;
    struct JokerRow;
    struct JokerTable;
    struct SortedWorths;

private:
    // A full row: its strength, or the strengths the joker in it may give it.
    struct Outcome {
        HandRank rank { 0 };
        const JokerRow* joker { nullptr };
    };
    // A row with one place left, by the card that fills it.
    struct OpenRow {
        const RowTable* plain { nullptr };
        const JokerTable* joker { nullptr };
    };

    double bestPlace(SimBoard& board, std::size_t index);
    // The unseen cards in classes that no finish of `board` tells apart: alike in rank, and in suit
    // where a row may still make a flush of it.
    const std::vector<std::vector<std::size_t>>& classesFor(const SimBoard& board);
    // How many of a class's cards are still to come, and the first of them.
    std::size_t unusedOf(const std::vector<std::size_t>& members, std::size_t& first) const;
    // Calls `visit(index, alike)` with the first card still to come of each class and the class's count.
    template <typename Visit>
    void forEachDraw(const SimBoard& board, Visit visit);

    // The strengths of the last open row that keep the board in order, as one range, with what the
    // other rows are worth then; false when the board's joker makes it no range.
    struct Range {
        bool ordered { false }; // some strength of the open row keeps the board in order
        HandRank low { 0 };
        HandRank high { 0xffff };
        double others { 0 };
        const JokerRow* capped { nullptr }; // a joker's row just above, its stand-in capped by the open row
        int cappedRow { 0 };
    };
    bool rangeOf(int row, const std::array<Outcome, 3>& known, Range& range) const;
    double cappedWorth(int row, HandRank rank, const Range& range) const;
    const std::vector<double>& cappedSums(const SortedWorths& sorted, int row, const JokerRow& joker, int jokerRow);

    double lastCard(SimBoard& board, int row);
    double closeRow(SimBoard& board, int row, const OpenRow& open, const std::array<Outcome, 3>& known);
    double lastTwo(SimBoard& board, int first, int second);
    double lastPair(SimBoard& board, int row);
    double finished(const SimBoard& board);
    double judge(const std::array<Outcome, 3>& rows) const;
    Outcome outcomeOf(const SimRow& row, int rowIndex);
    Outcome outcomeWith(const OpenRow& open, std::size_t index) const;
    double inOrder(int row, HandRank rank) const { return m_rowWorth[row][rank]; }

    OpenRow openRow(const SimRow& row, int rowIndex);
    const RowTable& rowTable(const SimRow& row, int rowIndex);
    const PairTable& pairTable(const SimRow& row, int rowIndex);
    const JokerRow& jokerRow(const SimRow& row, int rowIndex);
    const JokerTable& jokerTable(const SimRow& row, int rowIndex);
    JokerRow makeJokerRow(const SimRow& row, int rowIndex);

    std::vector<CardId> m_unseen;
    std::size_t m_jokerIndex; // of the joker among the unseen cards, or their count when it is not there
    std::array<std::vector<double>, 3> m_rowWorth; // by row and strength, fantasy land counted on the top
    std::array<std::vector<double>, 3> m_jokerChoice; // what the joker's stand-in is chosen by: royalty and fantasy land
    std::array<bool, 3> m_choiceRises {};
    double m_misset;
    std::vector<bool> m_used;
    std::vector<std::size_t> m_usedList;
    std::array<std::vector<std::vector<std::size_t>>, 16> m_classes; // by the suits rows may make a flush of
    std::unordered_map<std::uint64_t, std::unique_ptr<RowTable>> m_rowTables;
    std::unordered_map<std::uint64_t, std::unique_ptr<PairTable>> m_pairTables;
    std::unordered_map<std::uint64_t, std::unique_ptr<JokerRow>> m_jokerRows;
    std::unordered_map<std::uint64_t, std::unique_ptr<JokerTable>> m_jokerTables;
    std::map<std::pair<const SortedWorths*, const JokerRow*>, std::vector<double>> m_cappedSums;
    double m_work { 0 };
};

}
