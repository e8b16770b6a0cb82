#pragma once
// Small pieces the chat, leaderboard, settings, about and help screens share.

#include "app/scripts/shell/NumberText.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Group;
class Rect;
class Runtime;
}

namespace app {

class AppContext;

namespace side {

// Hands the text to the installed analytics object, when there is one.
void track(AppContext& context, const std::string& text);


// A value as the server sent it: a text unchanged, a number in its shortest form, anything else empty.
std::string textAsSent(const nlohmann::json& value);


}

}
