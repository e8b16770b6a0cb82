/*
 * Converts between numbers and text, giving whole numbers no decimal point and refusing text that
 * is not entirely a number.
 */
#include "app/scripts/shell/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app {

std::string shortestNumber(double value)
{
    if (!std::isfinite(value))
        return "0";
    // The size limit keeps the cast within range: 5.0 gives "5", while 2.5 goes on to the general
    // format.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char text[40];
    std::snprintf(text, sizeof text, "%.14g", value);
    return text;
}

std::optional<double> numberOf(const nlohmann::json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (!value.is_string())
        return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "12abc" ends early and is refused;
    // "inf" parses but is not finite.
    if (end != text.c_str() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

}
