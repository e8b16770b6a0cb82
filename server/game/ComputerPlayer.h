#pragma once

#include "server/game/Round.h"
#include "server/game/ScoringRules.h"
#include "server/game/TarrowindHand.h"
#include "server/game/TurnCheck.h"

#include <cstdint>
#include <string>

namespace server::game {

// The computer's placement of the cards dealt to `hand` this turn; a pure, deterministic function.
// The turn that completes the board never mis-sets when any placement of its cards avoids it, and on
// earlier turns the rows are kept in order (top no stronger than middle, middle no stronger than
// bottom) whenever a placement allows, which keeps every later turn safe. It discards in pineapple and
// gives the joker the card that makes the best board.
TurnPlay chooseComputerTurn(const TarrowindHand& hand, bool fantasy, const ScoringRules& rules);

// Plays every turn that falls to `computer` in a row (it may play several when the other board is
// complete), until it is the other player's turn or the round is scored.
TurnOutcome playComputerTurns(const Game& stored, const ScoringRules& rules, std::uint64_t seed,
    const std::string& computer);

}
