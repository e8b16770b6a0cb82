#pragma once
// The JSON the records travel in, read and written one way for the app and the server alike.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace records {

// Never throws: text from outside may hold invalid UTF-8, which is replaced.
std::string dumpJson(const nlohmann::json& value);
// An object decoded from text, or nothing when the text is not a JSON object.
std::optional<nlohmann::json> parseObject(std::string_view text);
// The same with every whole float written back as an integer, so it prints without ".0".
std::optional<nlohmann::json> decodeJsonObject(std::string_view text);
void writeWholeNumbersAsIntegers(nlohmann::json& value);
// A rules switch or a stored flag: on for true or 1.
bool isSwitchOn(const nlohmann::json& value);
// A fantasy-land flag as the app reads it: on for true, 1 or "true".
bool isFlagOn(const nlohmann::json& value);
// The text at `key` of an object; none when `object` is no object, lacks the key or holds another type.
std::optional<std::string> textOf(const nlohmann::json& object, std::string_view key);
// A whole JSON number (an integer, or a finite float with no fraction) that fits a long long.
std::optional<long long> wholeNumber(const nlohmann::json& value);

}
