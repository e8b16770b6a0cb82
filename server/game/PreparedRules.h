#pragma once

#include "server/game/BoardRanks.h"
#include "server/game/HandTables.h"
#include "server/game/ScoringRules.h"

#include <array>
#include <vector>

namespace server::game {

// The numbers of a rules set that scoring a round needs, read once: royalties by row and strength,
// the fantasy-land thresholds as strengths, the row and scoop points. Scoring with it does table
// lookups alone, no JSON.
struct PreparedRules {
    explicit PreparedRules(const ScoringRules& rules);

    int royalty(int row, HandRank rank) const { return royalties[row][rank]; }
    // Whether a board that isn't mis-set earns (or, played in fantasy land, keeps) fantasy land.
    bool earnsFantasyLand(const BoardRanks& board, bool playedInFantasyLand) const;

    std::array<std::vector<int>, 3> royalties; // SHORT, MIDDLE, LONG, by strength
    std::array<HandRank, 4> thresholds {}; // by FantasyThreshold; above every strength when absent
    int win { 0 };
    int scoop { 0 };
    int fantasyLandLose { 1 };
    int rounds { 1 };
    bool royaltiesOnLosingHand { true };
    bool fantasyLand { false };
};

}
