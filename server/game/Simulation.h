#pragma once
// The pieces the computer imagines a round's end with: a board of card ids, the round's score of two
// finished boards under the rules, and a quick placement policy for the turns still to come.

#include "server/game/BoardRanks.h"
#include "server/game/ComputerView.h"
#include "server/game/PreparedRules.h"
#include "server/game/ScoringRules.h"

#include <array>
#include <cstdint>
#include <vector>

namespace server::game {

struct SimRow {
    std::array<CardId, 5> cards {};
    std::uint8_t size { 0 };
    std::uint8_t capacity { 5 };
    bool isFull() const { return size == capacity; }
    void add(CardId card) { cards[size++] = card; }
};

struct SimBoard {
    std::array<SimRow, 3> rows { SimRow { {}, 0, 3 }, SimRow {}, SimRow {} };
    int placed() const { return rows[SHORT].size + rows[MIDDLE].size + rows[LONG].size; }
    bool isComplete() const { return placed() == BOARD_SIZE; }
    int jokerRow() const;
    static SimBoard of(const std::array<std::vector<CardId>, 3>& rows);
};

// A finished board's rows as strengths, the joker standing as `jokerCard`.
struct FinishedBoard {
    BoardRanks ranks;
    CardId jokerCard { JOKER_ID };
};

// The rules turned into tables for one turn's simulations: royalties and fantasy-land thresholds by
// strength, the row and scoop points, and what fantasy land is worth in points.
class ScoreModel {
public:
    ScoreModel(const ScoringRules& rules, bool lastRound);

    int royalty(int row, HandRank rank) const { return m_rules.royalty(row, rank); }
    bool earnsFantasyLand(const BoardRanks& board, bool inFantasyLand) const;
    // The round's points of `mine` against `theirs`, with what either earns in fantasy land.
    double value(const BoardRanks& mine, bool mineInFantasy, const BoardRanks& theirs, bool theirsInFantasy) const;
    // What the board is worth on its own: royalties, fantasy land, minus the cost of a mis-set.
    double ownWorth(const BoardRanks& board, bool inFantasyLand) const;
    double fantasyWorth() const { return m_fantasyWorth; }
    // The entry threshold on the policy's strength scale (category, then leading rank).
    double fantasyEntryStrength() const { return m_fantasyEntryStrength; }
    int win() const { return m_rules.win; }
    const PreparedRules& rules() const { return m_rules; }
    bool pineapple() const { return m_pineapple; }
    bool jokers() const { return m_jokers; }

private:
    PreparedRules m_rules;
    bool m_pineapple { false };
    bool m_jokers { false };
    double m_fantasyWorth { 0 };
    double m_fantasyEntryStrength { 1e9 };
};

// What a partly filled row holds: its cards by rank and suit, its largest groups (a joker joining the
// largest) and, with two or more unpaired cards, whether they share a suit or fit a straight's span.
struct RowTally {
    std::array<int, 13> counts {};
    std::array<int, 4> suits {};
    int jokers { 0 };
    unsigned ranks { 0 }; // bit per rank held
    int lead { -1 }; // rank index of the largest group (the highest card when unpaired); -1 when no card but a joker
    int first { 0 }; // the largest group, jokers included
    int second { 0 };
    Category category { Category::HIGH_CARD };
    bool suited { false };
    bool connected { false };
};
RowTally tallyOf(const SimRow& row);

// The strengths of a complete board, the joker given the card that makes the board worth most.
FinishedBoard finishBoard(const SimBoard& board, const ScoreModel& model, bool inFantasyLand);

// A quick judgement of a partly filled board: higher is better. Made hands, draws and royalties count,
// rows out of order cost what a mis-set would.
double boardPromise(const SimBoard& board, const ScoreModel& model);

// Whether no row holds a made hand (a pair or better) stronger than what the row below it holds now.
bool madeHandsInOrder(const SimBoard& board, const ScoreModel& model);

// The policy's play of one turn's cards onto the board (the last `discards` worst ones thrown away).
void placeGreedily(SimBoard& board, const CardId* cards, int count, int discards, const ScoreModel& model);

// Deals the rest of a board's turns from `deck` (from `next` on) and plays them by the policy.
void completeBoard(SimBoard& board, const std::vector<CardId>& deck, std::size_t& next, const ScoreModel& model);

}
