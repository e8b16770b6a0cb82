#pragma once
// What a control that takes typed text offers the test driver and the script's `type` step.

#include <string>

namespace platform {

class TextEntry {
public:
    virtual ~TextEntry() = default;
    // Types `text` as a user would: the control takes the keyboard focus, replaces its text and sends its
    // editing events.
    virtual void typeText(const std::string& text) = 0;
    virtual std::string enteredText() const = 0;
    virtual std::string placeholder() const { return {}; }
};

}
