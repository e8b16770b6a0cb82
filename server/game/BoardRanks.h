#pragma once

#include "server/game/Evaluator.h"
#include "server/game/HandTables.h"
#include "server/game/TarrowindHand.h"

#include <array>
#include <optional>

namespace server::game {

// A complete board's rows as table strengths (SHORT, MIDDLE, LONG), read without building a card list.
struct BoardRanks {
    std::array<HandRank, 3> rows {};
    bool isMisset() const { return rows[LONG] < rows[MIDDLE] || rows[MIDDLE] < rows[SHORT]; }
};

// Nothing for a board that is not complete or still holds an unchosen joker.
std::optional<BoardRanks> rankBoard(const TarrowindHand& hand);

}
