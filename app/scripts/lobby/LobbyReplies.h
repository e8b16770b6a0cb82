#pragma once
// What the lobby's screens read from the replies of scripts that act (accept, decline, create a game).

#include <optional>
#include <string>

namespace app {

inline constexpr const char* REFUSAL_TITLE = "Alert";

// The server's message when the reply is a JSON object whose `result` is false, 0 or "0".
std::optional<std::string> refusalMessage(const std::string& body);
// True only for a JSON object whose `result` is true, 1 or "1".
bool isAccepted(const std::string& body);

}
