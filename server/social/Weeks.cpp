#include "server/social/Weeks.h"

#include <ctime>

namespace social {

namespace {

// 1970-01-05, the first Monday of Unix time.
constexpr std::int64_t FIRST_MONDAY = 4 * SECONDS_PER_DAY;

std::int64_t floorDivide(std::int64_t value, std::int64_t divisor)
{
    std::int64_t quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

}

std::int64_t weekStart(std::int64_t unixSeconds)
{
    return floorDivide(unixSeconds - FIRST_MONDAY, SECONDS_PER_WEEK) * SECONDS_PER_WEEK + FIRST_MONDAY;
}

std::string utcDateTime(std::int64_t unixSeconds)
{
    const std::time_t moment = static_cast<std::time_t>(unixSeconds);
    std::tm parts {};
    if (!gmtime_r(&moment, &parts))
        return "1970-01-01 00:00:00";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

}
