#pragma once

#include "server/game/Card.h"
#include "server/game/Evaluator.h"
#include "server/game/Expected.h"
#include "server/game/TarrowindHand.h"

#include <array>
#include <vector>

namespace server::game {

// The values of a completed board's three rows, its joker standing as its chosen card.
struct BoardValue {
    std::array<HandValue, 3> rows; // SHORT, MIDDLE, LONG
    bool isMisset() const { return game::isMisset(rows[SHORT], rows[MIDDLE], rows[LONG]); }
};

// Fails for a board that is not complete or still holds an unchosen joker.
Expected<BoardValue> evaluateBoard(const TarrowindHand& hand);
// The ordinary cards of rows; the joker and unknown codes are left out.
std::vector<Card> parseCards(const std::vector<std::string>& codes);

}
