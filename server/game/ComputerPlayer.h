#pragma once

#include "server/game/ComputerView.h"
#include "server/game/Round.h"
#include "server/game/ScoringRules.h"
#include "server/game/TarrowindHand.h"
#include "server/game/TurnCheck.h"

#include <cstdint>
#include <string>

namespace server::game {

// How much the computer may think per turn: the simulated finishes of the round it spreads over its
// candidate placements, within a cap on the boards those finishes look at (counted as they are looked
// at, not timed, so that a seed plays the same on any machine). The default keeps every turn well
// under 20 ms of one core.
struct ComputerBudget {
    int simulations { 1200 };
    int candidates { 24 }; // placements kept for simulation after a quick judgement
    double work { 200000 }; // boards a turn's finishes may look at in all, whatever the simulations
    // The first five cards shape the whole board and can be placed in some two hundred ways, where a
    // later card has three: outside pineapple that turn keeps more candidates and spends more simulations
    // and work. Later turns gain next to nothing from more.
    int firstSimulations { 2400 };
    int firstCandidates { 48 };
    double firstWork { 300000 };

    ComputerBudget forFirstTurn() const { return { firstSimulations, firstCandidates, firstWork }; }
};

// The computer's placement of this turn's cards. Each candidate placement is judged by finishing the
// round many times over the cards it has not seen (both boards, by a quick policy) and scoring it by
// the rules; the same view and seed give the same choice. A placement that completes the board is never
// mis-set when another is not, and one that leaves the board beyond saving is taken only when every one
// does. A whole fantasy-land hand is set by searching every legal setting.
TurnPlay chooseComputerTurn(const ComputerView& view, const ScoringRules& rules, const ComputerBudget& budget = {});
// The same for a hand alone (the other board unknown), its seed drawn from the hand.
TurnPlay chooseComputerTurn(const TarrowindHand& hand, bool fantasy, const ScoringRules& rules);

// Plays every turn that falls to `computer` in a row (it may play several when the other board is
// complete), until it is the other player's turn or the round is scored. Each turn is chosen from what
// the computer may see of the record, its seed drawn from the round's `seed`.
TurnOutcome playComputerTurns(const Game& stored, const ScoringRules& rules, std::uint64_t seed,
    const std::string& computer, const ComputerBudget& budget = {});

}
