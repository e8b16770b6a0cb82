#pragma once

#include "server/game/Expected.h"
#include "server/game/Game.h"
#include "server/game/RoundScore.h"
#include "server/game/ScoringRules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::game {

// What one turn adds to a player's board.
struct TurnPlay {
    std::array<std::vector<std::string>, 3> added; // this turn's cards by row, the joker as "RR"
    std::optional<std::string> discard;
    std::optional<std::string> jokerValue; // the joker's card, chosen when the board completes holding it
};

enum class TurnVerdict {
    ACCEPTED, // applied: `game` is the new stored record, `scores` set when the round was scored
    REPEATED, // this very turn was applied before: `game` is the stored record unchanged
    REFUSED, // `message` says why; nothing changed
};

struct TurnOutcome {
    TurnVerdict verdict { TurnVerdict::REFUSED };
    Game game;
    std::optional<RoundScores> scores;
    std::string message;
};

// The player's turn as submitted in a whole `gameData` text. Only the player's own rows, discard and
// joker choice are read; anything else in the text is ignored.
Expected<TurnPlay> readTurn(const Game& stored, const ScoringRules& rules, const std::string& player,
    std::string_view submittedGameData);

// Why the play cannot be this turn (cards not dealt, a placed card moved, a row overfilled, a bad
// discard, a missing or impossible joker card), or nothing when it can.
std::optional<std::string> checkPlay(const Game& stored, const ScoringRules& rules, const std::string& player,
    const TurnPlay& play);

// Checks and applies a submitted turn, then deals the next turn or scores the round. `stored` must be
// the record of the round the request names; `seed` is that round's deck seed.
TurnOutcome submitTurn(const Game& stored, const ScoringRules& rules, std::uint64_t seed, const std::string& player,
    std::string_view submittedGameData);

// The same for a turn already in engine form (the computer's).
TurnOutcome playTurn(const Game& stored, const ScoringRules& rules, std::uint64_t seed, const std::string& player,
    const TurnPlay& play);

}
