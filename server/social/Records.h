#pragma once
// Win, loss and tie counts over finished games, and the points won in scored rounds.

#include "server/store/Database.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace social {

struct WinLossRecord {
    std::int64_t won { 0 };
    std::int64_t loss { 0 };
    std::int64_t tie { 0 };
    std::optional<std::int64_t> points;   // against one opponent only

    // {"won","loss","tie","win_rate"} and "points" when set; a record without games has rate 0.
    nlohmann::ordered_json toJson() const;
};

// A fraction as JSON: an integer when it is whole, so it prints without ".0"; 0 when `count` is 0.
nlohmann::ordered_json ratio(std::int64_t part, std::int64_t count);

// SQL of a rules switch of the games row `g`, 1 when on (true or 1), else 0. `key` is one of our
// fixed rules keys, never outside input.
std::string switchSql(store::EngineKind engine, const char* key);

class Records {
public:
    explicit Records(store::Database& db) : m_db(db) { }

    WinLossRecord overall(const std::string& playerID);
    // From the player's side: the player's wins, losses, ties and points against the opponent.
    WinLossRecord against(const std::string& playerID, const std::string& opponentID);

private:
    std::int64_t pointsAgainst(const std::string& playerID, const std::string& opponentID);

    store::Database& m_db;
};

}
