#pragma once

#include "server/game/Game.h"
#include "server/game/HandTables.h"
#include "server/game/ScoringRules.h"
#include "server/game/TarrowindHand.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace server::game {

inline constexpr CardId JOKER_ID = 52;

// Everything the computer knows when it plays a turn, and nothing more: what a player may see (its own
// cards, its own discards, the opponent's placed cards) and the round's seed its choices follow from.
// The opponent's unplaced cards and discards have no place here, so no choice can depend on them.
struct ComputerView {
    std::array<std::vector<CardId>, 3> rows; // SHORT, MIDDLE, LONG; the joker as JOKER_ID
    std::vector<CardId> dealt; // this turn's cards
    std::size_t discards { 0 }; // how many of them go
    std::vector<CardId> discarded; // own earlier discards this round
    std::array<std::vector<CardId>, 3> opponentRows; // what is face up on the other board
    bool fantasy { false }; // this board is played in fantasy land
    bool opponentFantasy { false };
    bool lastRound { false }; // fantasy land earned now is worth nothing
    std::uint64_t seed { 0 };

    // Every card that may still come: the deck less all of the above.
    std::vector<CardId> unseen(bool withJoker) const;
    std::size_t placed() const { return rows[SHORT].size() + rows[MIDDLE].size() + rows[LONG].size(); }
};

std::optional<CardId> parseDealtId(std::string_view code); // a card or the joker
std::string dealtCode(CardId id); // the code parseDealtId reads

// The view of `computer` in the record as the table would show it to that player.
ComputerView computerView(const Game& stored, const ScoringRules& rules, const std::string& computer, std::uint64_t seed);
// The view of a hand alone, the other board unknown.
ComputerView computerView(const TarrowindHand& hand, bool fantasy, const ScoringRules& rules, std::uint64_t seed);

}
