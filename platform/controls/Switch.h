#pragma once
// An on/off switch as a checkbox or a radio button. A radio that turns on turns off every other radio
// of the same parent group. Its content spans (0, 0) to (width, height).

#include "platform/controls/ControlSupport.h"

#include <functional>
#include <memory>

namespace platform {

class Image;

enum class SwitchStyle { Checkbox, Radio };

struct SwitchOptions {
    SwitchStyle style { SwitchStyle::Checkbox };
    double width { 0 }; // 0: the picture's natural size
    double height { 0 };
    bool initialSwitchState { false };
};

struct SwitchEvent {
    bool isOn { false }; // the state after the touch
    std::shared_ptr<DisplayObject> target {};
};

class Switch : public Control {
public:
    static std::shared_ptr<Switch> create(Runtime& runtime, const SwitchOptions& options);

    SwitchStyle style() const { return m_style; }
    bool isOn() const { return m_on; }
    // Sets the state without telling the listeners; a radio turned on turns its siblings off.
    void setState(bool on);

    // The finger came down on the switch.
    std::function<void(const SwitchEvent&)> onPress;
    // The finger was lifted on it and the state changed (a radio already on stays on and says so).
    std::function<void(const SwitchEvent&)> onRelease;

private:
    Switch(Runtime& runtime, const SwitchOptions& options);
    void build(double width, double height);
    bool touch(const TouchEvent& event) override;
    void show();
    void turnOffSiblingRadios();

    SwitchStyle m_style;
    bool m_on;
    std::shared_ptr<Image> m_onImage;
    std::shared_ptr<Image> m_offImage;
};

}
