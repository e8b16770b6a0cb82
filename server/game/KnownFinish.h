#pragma once

#include "server/game/Simulation.h"

#include <span>

namespace server::game {

// What a finished board of this player's is worth: against the other board's finish when it is known,
// else on its own.
struct FinishJudge {
    const ScoreModel& model;
    bool inFantasyLand { false };
    const BoardRanks* theirs { nullptr };
    bool theirsInFantasyLand { false };

    double operator()(const BoardRanks& mine) const
    {
        return theirs ? model.value(mine, inFantasyLand, *theirs, theirsInFantasyLand) : model.ownWorth(mine, inFantasyLand);
    }
};

// The board finished as well as it can be when the cards to come are known: `cards` (as many as the
// board has free places) put into the free places so that the finish is worth most. A joker among
// them stands, row by row from the bottom, as the strongest card that keeps the row below the one under it.
struct KnownFinish {
    double value { -1e18 };
    bool misset { true }; // no setting of these cards keeps the rows in order
    BoardRanks ranks;
};
KnownFinish bestKnownFinish(const SimBoard& board, std::span<const CardId> cards, const FinishJudge& judge);

}
