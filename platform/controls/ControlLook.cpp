#include "platform/controls/ControlLook.h"

#include "platform/Runtime.h"

namespace platform {

namespace {

const char* LOOK_HOLDER = "platform.controls.look";

// The setting lives in the runtime's tree, so every app instance has its own.
class LookHolder : public Group {
public:
    static std::shared_ptr<LookHolder> create()
    {
        auto holder = std::shared_ptr<LookHolder>(new LookHolder());
        holder->setName(LOOK_HOLDER);
        holder->setVisible(false);
        return holder;
    }
    ControlLook m_look { ControlLook::Plain };

private:
    LookHolder() = default;
};

std::shared_ptr<LookHolder> findHolder(Runtime& runtime)
{
    for (const auto& child : runtime.stage()->children()) {
        if (child->name() == LOOK_HOLDER)
            if (auto holder = std::dynamic_pointer_cast<LookHolder>(child))
                return holder;
    }
    return nullptr;
}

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
    auto holder = findHolder(runtime);
    return holder ? holder->m_look : ControlLook::Plain;
}

void setControlLook(Runtime& runtime, ControlLook look)
{
    auto holder = findHolder(runtime);
    if (!holder) {
        holder = LookHolder::create();
        runtime.stage()->insert(holder);
    }
    holder->m_look = look;
}

}
