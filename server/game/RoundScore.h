#pragma once

#include "server/game/Board.h"
#include "server/game/Expected.h"
#include "server/game/PreparedRules.h"
#include "server/game/ScoringRules.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace server::game {

struct Game;

// One player's score of a round, as the table reads it in `scoreDetail`.
struct RoundScore {
    bool misset { false };
    long long scoop { 0 };
    long long shortHandStandard { 0 };
    long long middleHandStandard { 0 };
    long long longHandStandard { 0 };
    long long shortHand { 0 }; // royalties counted for this player, by row
    long long middleHand { 0 };
    long long longHand { 0 };
    bool punishmentBonus { false };
    long long roundFinal { 0 };
    bool fantasy { false }; // earned fantasy land for the next round

    // `misset` as the text "true"/"false", the flags as JSON booleans, the rest as numbers.
    nlohmann::json toJson() const;
};

using RoundScores = std::map<std::string, RoundScore>;

// The `scoreDetail` text: player id -> RoundScore.
std::string scoreDetailText(const RoundScores& scores);

// What one board brings to the round, before it meets the other.
struct BoardPlay {
    BoardValue board;
    bool playedInFantasyLand { false };
};

// Scores two completed boards against each other; the totals add to zero. `lastRound` keeps
// fantasy land from being earned in the game's final round.
std::pair<RoundScore, RoundScore> scoreBoards(const BoardPlay& first, const BoardPlay& second,
    const ScoringRules& rules, bool lastRound);

// Scores the round of a record whose two boards are complete.
Expected<RoundScores> scoreRound(const Game& game, const ScoringRules& rules);
// The same with the rules' numbers read beforehand: what a caller scoring many rounds of one rules set uses.
Expected<RoundScores> scoreRound(const Game& game, const PreparedRules& rules);

// Whether a board that isn't mis-set earns (or, played in fantasy land, keeps) fantasy land.
bool earnsFantasyLand(const BoardValue& board, bool playedInFantasyLand, const ScoringRules& rules);

}
