#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace server::game {

// Never throws: text from outside may hold invalid UTF-8, which is replaced.
std::string dumpJson(const nlohmann::json& value);
// An object decoded from text, or nothing when the text is not a JSON object.
std::optional<nlohmann::json> parseObject(std::string_view text);
// A rules switch or a stored flag: on for true or 1.
bool isSwitchOn(const nlohmann::json& value);
// A whole JSON number (an integer, or a float with no fraction).
std::optional<long long> wholeNumber(const nlohmann::json& value);

}
