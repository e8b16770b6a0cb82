#pragma once
// The pieces the login, account and password screens draw alike: the white page, the picture button,
// the one-line field that closes its keyboard on Return, and a reply's `result` read as text.

#include "platform/Geometry.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Group;
class Rect;
class Runtime;
class TextField;
class ImageButton;
}

namespace app {

inline const platform::Colour MESSAGE_RED { 220, 0, 0, 255 };

struct WayInButton {
    std::string label;
    std::string font;
    double fontSize { 0 };
    double width { 0 };
    double height { 0 };
};

struct WayInField {
    double left { 0 };
    double top { 0 };
    double width { 0 };
    double height { 0 };
    double fontSize { 0 };
    bool isSecure { false };
    bool centred { false };
    std::string text {};
};

// "images/button.png", and "images/button_over.png" while pressed; `onRelease` runs on a release on it.
std::shared_ptr<platform::ImageButton> makeWayInButton(platform::Runtime& runtime, const WayInButton& look,
    std::function<void()> onRelease);
std::shared_ptr<platform::TextField> makeWayInField(platform::Runtime& runtime, const WayInField& look);

// The reply decoded; a discarded value when it is not JSON.
nlohmann::json parseReply(const std::string& body);
// `result` written as text: "true" for the boolean true and for the text "true"; empty when absent.
std::string resultText(const nlohmann::json& reply);
// The reply's `message` when it is a text that is not empty.
std::optional<std::string> replyMessage(const nlohmann::json& reply);

}
