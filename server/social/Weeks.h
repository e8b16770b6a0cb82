#pragma once
// UTC calendar arithmetic on the server's Unix-time seconds.

#include <cstdint>
#include <string>

namespace social {

inline constexpr std::int64_t SECONDS_PER_DAY = 86400;
inline constexpr std::int64_t SECONDS_PER_WEEK = 7 * SECONDS_PER_DAY;

// Monday 00:00 UTC of the week holding the moment.
std::int64_t weekStart(std::int64_t unixSeconds);

// "YYYY-MM-DD HH:MM:SS" in UTC.
std::string utcDateTime(std::int64_t unixSeconds);

}
