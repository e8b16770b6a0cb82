#pragma once
// Events of the system that reach the app's listeners: app lifecycle, keys, shake, push, text input.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace platform {

enum class SystemEventType { Exit, Suspend, Resume, Open };
const char* systemEventName(SystemEventType type);

struct SystemEvent {
    SystemEventType type { SystemEventType::Open };
    std::string url {}; // for Open, when the system opened the app with an address
};

enum class KeyPhase { Down, Up };

// keyName: "back" (Android back key; Escape in the window), "menu", letters as typed.
struct KeyEvent {
    std::string keyName {};
    KeyPhase phase { KeyPhase::Down };
};

enum class NotificationType { RemoteRegistration, Remote, Local };

struct NotificationEvent {
    NotificationType type { NotificationType::Remote };
    std::string token {}; // the device token, for RemoteRegistration
    nlohmann::json data {}; // the notification's payload otherwise
};

// What the keyboard sends to the object that holds the keyboard focus.
enum class TextInputKind { Text, Backspace, Submit };

struct TextInputEvent {
    TextInputKind kind { TextInputKind::Text };
    std::string text {}; // UTF-8, for Text
};

}
