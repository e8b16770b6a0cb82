/*
 * Builds the button and the text field that several screens share, from small records of size,
 * font and text. Each function copies the record into the platform's options, creates the control
 * and wires its one callback. Neither places the control in a group; that is left to the caller.
 */
#include "app/scripts/shell/WayInWidgets.h"

#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/TextField.h"

namespace app {

std::shared_ptr<platform::ImageButton> makeWayInButton(platform::Runtime& runtime, const WayInButton& look,
    std::function<void()> onRelease)
{
    platform::ImageButtonOptions options;
    options.defaultFile = "images/button.png";
    options.overFile = "images/button_over.png";
    options.width = look.width;
    options.height = look.height;
    options.label = look.label;
    options.font = look.font;
    options.fontSize = look.fontSize;
    auto button = platform::ImageButton::create(runtime, options);
    // The callback is moved into the button's own handler, so it lives as long as that does; an
    // empty one makes a release do nothing.
    button->onRelease = [onRelease = std::move(onRelease)](const platform::ButtonEvent&) {
        if (onRelease)
            onRelease();
    };
    return button;
}

std::shared_ptr<platform::TextField> makeWayInField(platform::Runtime& runtime, const WayInField& look)
{
    platform::TextInputOptions options;
    options.left = look.left;
    options.top = look.top;
    options.width = look.width;
    options.height = look.height;
    options.fontSize = look.fontSize;
    options.isSecure = look.isSecure;
    options.align = look.centred ? platform::TextAlign::Center : platform::TextAlign::Left;
    options.textColour = platform::BLACK;
    options.text = look.text;
    auto field = platform::TextField::create(runtime, options);
    // The handler keeps this pointer, so the runtime must outlive the field.
    platform::Runtime* owner = &runtime;
    field->onUserInput = [owner](const platform::TextEditEvent& event) {
        if (event.phase == platform::EditPhase::Submitted)
            platform::dismissKeyboard(*owner);
    };
    return field;
}

}
