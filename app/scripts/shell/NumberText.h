#pragma once
// Numbers written into texts, the same on every screen.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace app {

// Whole numbers without a decimal point, others with at most 14 significant digits and no trailing zeros.
std::string shortestNumber(double value);
// A number, or a text that holds exactly one finite number; nothing for anything else.
std::optional<double> numberOf(const nlohmann::json& value);

}
