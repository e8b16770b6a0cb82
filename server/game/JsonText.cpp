/*
 * Writes JSON as compact text and reads objects, switches and whole numbers, with an empty or
 * false result for the wrong kind of value.
 */
#include "server/game/JsonText.h"

#include <cmath>

namespace server::game {

std::string dumpJson(const nlohmann::json& value)
{
    // Invalid UTF-8 is replaced, where the default would throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<nlohmann::json> parseObject(std::string_view text)
{
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

bool isSwitchOn(const nlohmann::json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    return wholeNumber(value) == 1;
}

std::optional<long long> wholeNumber(const nlohmann::json& value)
{
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Below 1e15 a double holds whole numbers exactly.
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 1e15)
            return static_cast<long long>(number);
    }
    return std::nullopt;
}

}
