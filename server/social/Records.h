#pragma once
// Win, loss and tie counts over finished games, and the points won in scored rounds, as the
// opponent lists and boards show them.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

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

}
