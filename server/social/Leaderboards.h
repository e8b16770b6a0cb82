#pragma once
// The lifetime and weekly boards, each at most 100 rows ranked from 1.

#include "server/store/Database.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace social {

inline constexpr int LIFETIME_MIN_GAMES = 5;
inline constexpr int WEEKLY_MIN_ROUNDS = 10;

// A week of games whose rules' pineapple and joker switches equal these.
struct WeekFilter {
    std::int64_t start { 0 };   // Monday 00:00 UTC
    bool pineapple { false };
    bool jokers { false };
};

// Players with at least 5 finished games, by win rate, then wins, then alias.
nlohmann::ordered_json lifetimeBoard(store::Database& db);
// Games finished in the week, ranked as the lifetime board.
nlohmann::ordered_json weeklyWinBoard(store::Database& db, const WeekFilter& week);
// Rounds scored in the week, by points per round, at least 10 rounds.
nlohmann::ordered_json pointsPerRoundBoard(store::Database& db, const WeekFilter& week);

}
