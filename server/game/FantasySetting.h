#pragma once

#include "server/game/KnownFinish.h"

#include <array>
#include <optional>
#include <vector>

namespace server::game {

// A whole hand set at once: 13 cards into the rows, or 14 with one discarded.
struct FantasySetting {
    std::array<std::vector<CardId>, 3> rows; // the joker as JOKER_ID
    std::optional<CardId> discard;
    std::optional<CardId> jokerCard;
    bool legal { false };
};

// Searches every legal setting (and discard) for the one worth most: the rows' worth plus fantasy land
// kept. A joker takes, row by row, the strongest card that keeps the rows in order, among cards of every
// rank in the hand's commonest suits.
FantasySetting setWholeHand(const std::vector<CardId>& cards, const RowWorth& worth, const ScoreModel& model);

}
