#pragma once
// The look of the standard controls: plain, or the iOS look that an app may switch to for every control
// it makes afterwards.

#include <string>

namespace platform {

class Runtime;

enum class ControlLook { Plain, Ios };

// The pictures and colours a control takes when it is made.
struct ControlTheme {
    std::string checkboxOn {};
    std::string checkboxOff {};
    std::string radioOn {};
    std::string radioOff {};
    std::string stepperBody {};
    std::string stepperMinus {};
    std::string stepperPlus {};
    std::string spinner {};
    std::string defaultFont {};
};

const ControlTheme& themeFor(ControlLook look);

// The look of the controls made from now on in this runtime; Plain until switched.
ControlLook controlLook(Runtime& runtime);
void setControlLook(Runtime& runtime, ControlLook look);
inline const ControlTheme& currentTheme(Runtime& runtime) { return themeFor(controlLook(runtime)); }

}
