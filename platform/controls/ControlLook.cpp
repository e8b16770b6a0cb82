/*
 * Stores the chosen look in a slot of the runtime, so each runtime has its own, and maps it to one
 * of two fixed tables of picture files and a font. The tables are built on first use and last
 * until the program ends, so the references handed out stay valid.
 */
#include "platform/controls/ControlLook.h"

#include "platform/Runtime.h"

namespace platform {

namespace {
const char* LOOK_SLOT = "platform.controls.look";
}

const ControlTheme& themeFor(ControlLook look)
{
    static const ControlTheme plain { "images/control_checkbox_on.png", "images/control_checkbox_off.png",
        "images/control_radio_on.png", "images/control_radio_off.png", "images/control_stepper.png",
        "images/control_stepper_minus.png", "images/control_stepper_plus.png", "images/control_spinner.png",
        SYSTEM_FONT };
    static const ControlTheme ios { "images/control_checkbox_ios_on.png", "images/control_checkbox_ios_off.png",
        "images/control_radio_ios_on.png", "images/control_radio_ios_off.png", "images/control_stepper_ios.png",
        "images/control_stepper_minus_ios.png", "images/control_stepper_plus_ios.png",
        "images/control_spinner_ios.png", SYSTEM_FONT_BOLD };
    return look == ControlLook::Ios ? ios : plain;
}

ControlLook controlLook(Runtime& runtime)
{
    // The slot holds an untyped pointer, so the cast relies on setControlLook() being what fills
    // this key.
    auto& slot = runtime.extension(LOOK_SLOT);
    return slot ? *std::static_pointer_cast<ControlLook>(slot) : ControlLook::Plain;
}

void setControlLook(Runtime& runtime, ControlLook look) { runtime.extension(LOOK_SLOT) = std::make_shared<ControlLook>(look); }

}
