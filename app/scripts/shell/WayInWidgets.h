#pragma once
// The pieces the login, account and password screens draw alike: the picture button and the one-line field
// that closes its keyboard on Return. Their replies are read with the shell's one reply reader.

#include "app/scripts/shell/Reply.h"
#include "platform/Geometry.h"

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

}
