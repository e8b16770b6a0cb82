#pragma once
// The one reader of the JSON the app is handed: the game server's replies and the params a scene is entered
// with. It is lenient throughout: a missing key, a value of another type or a body that is not JSON reads as
// absent, never as an error.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace app {

// A body that is not JSON reads as a discarded value, which is neither an object nor an array.
nlohmann::json parseReply(const std::string& body);
// The value at `key`; null when `object` is no object or has no such key.
const nlohmann::json& fieldOf(const nlohmann::json& object, std::string_view key);
// The text at `key`; none when it is absent or not a text.
std::optional<std::string> textField(const nlohmann::json& object, std::string_view key);
std::string textField(const nlohmann::json& object, std::string_view key, const std::string& fallback);
// `result` as a text ("true", "1", ...); "" when absent.
std::string resultText(const nlohmann::json& reply);
// The server's `message`; none when absent, not a text or empty.
std::optional<std::string> replyMessage(const nlohmann::json& reply);

// Replies of scripts that act (accept, decline, create a game, send):
inline constexpr const char* REFUSAL_TITLE = "Alert";
// The server's message when the reply is a JSON object whose `result` is false, 0 or "0".
std::optional<std::string> refusalMessage(const std::string& body);
// True only for a JSON object whose `result` is true, 1 or "1".
bool isAccepted(const std::string& body);

}
