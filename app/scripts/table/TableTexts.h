#pragma once
// The texts the table writes: whose turn it is, and numbers and server values as shown on chips.

#include "app/scripts/shell/NumberText.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace app {

// "It is " and the alias cut after its first word, so a long name breaks over the two lines.
std::pair<std::string, std::string> turnLines(const std::string& alias);
inline constexpr const char* TURN_HEAD = "It is ";
inline constexpr const char* TURN_TAIL = "'s turn.";
// `text` when it `fits`; otherwise its first `head` and last `tail` bytes whole and as much of what lies
// between as fits, cut with "…", so that a long name never takes away the words around it.
std::string cutKeeping(const std::string& text, size_t head, size_t tail, const std::function<bool(const std::string&)>& fits);
// A number in its shortest form, a text as sent, anything else as JSON.
std::string valueText(const nlohmann::json& value);
// A round as a request writes it: a text as received, a number in decimal.
std::string roundText(const nlohmann::json& round);
std::optional<long long> roundNumber(const nlohmann::json& round);

}
