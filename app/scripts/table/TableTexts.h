#pragma once
// The texts the table writes: whose turn it is, and numbers and server values as shown on chips.

#include "app/scripts/shell/NumberText.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>

namespace app {

// "It is " and the alias cut after its first word, so a long name breaks over the two lines.
std::pair<std::string, std::string> turnLines(const std::string& alias);
// A number in its shortest form, a text as sent, anything else as JSON.
std::string valueText(const nlohmann::json& value);
// A round as a request writes it: a text as received, a number in decimal.
std::string roundText(const nlohmann::json& round);
std::optional<long long> roundNumber(const nlohmann::json& round);

}
