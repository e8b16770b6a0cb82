#pragma once

#include "server/game/Game.h"
#include "server/game/ScoringRules.h"

#include <string>

namespace server::game {

// The record as one player may see it: the opponent's dealt cards as "BB", no opponent discard, the
// opponent's card orders only for cards on the opponent's board (the joker's "RR" once on it), the
// opponent's joker deal number only once the joker is on the board, and, with `m_fantasyLandVisible`
// off, a fantasy-land opponent's board as "BB" until the round is scored. The viewer's own hand is whole.
Game viewFor(const Game& stored, const ScoringRules& rules, const std::string& viewer);

}
