/*
 * Shows an on/off state by stacking two pictures and making one of them visible, and changes it
 * when a touch is lifted over the control. touch() dims the control while the finger is on it and
 * passes the new state to setState, which settles sibling radios and the pictures before onRelease
 * is called.
 */
#include "platform/controls/Switch.h"

#include "platform/Runtime.h"
#include "platform/controls/ControlLook.h"

namespace platform {

namespace {
constexpr double PRESSED_ALPHA = 0.6;
}

std::shared_ptr<Switch> Switch::create(Runtime& runtime, const SwitchOptions& options)
{
    auto made = std::shared_ptr<Switch>(new Switch(runtime, options));
    made->build(options.width, options.height);
    return made;
}

Switch::Switch(Runtime& runtime, const SwitchOptions& options)
    : Control(runtime)
    , m_style(options.style)
    , m_on(options.initialSwitchState)
{
}

void Switch::build(double width, double height)
{
    listen();
    const ControlTheme& theme = currentTheme(runtime());
    bool radio = m_style == SwitchStyle::Radio;
    const std::string& onFile = radio ? theme.radioOn : theme.checkboxOn;
    const std::string& offFile = radio ? theme.radioOff : theme.checkboxOff;
    Display& display = runtime().display();
    // The size comes from the "on" picture alone and is given to both, so switching does not
    // change the control's size.
    Size natural = display.naturalSize(onFile);
    width = width > 0 ? width : natural.width;
    height = height > 0 ? height : natural.height;
    m_onImage = display.newImage(self(), onFile, width, height);
    m_offImage = display.newImage(self(), offFile, width, height);
    placeTopLeft(*m_onImage, 0, 0);
    placeTopLeft(*m_offImage, 0, 0);
    show();
}

void Switch::setState(bool on)
{
    m_on = on;
    if (on && m_style == SwitchStyle::Radio)
        turnOffSiblingRadios();
    show();
}

bool Switch::touch(const TouchEvent& event)
{
    bool held = isTracking() || event.phase == TouchPhase::Began;
    if (!follow(event)) {
        setAlpha(1);
        return held;
    }
    switch (event.phase) {
    case TouchPhase::Began:
        setAlpha(PRESSED_ALPHA);
        // At this point the state has not changed, so the listener gets the value from before the
        // tap.
        if (auto handler = onPress)
            handler(SwitchEvent { m_on, shared_from_this() });
        break;
    case TouchPhase::Moved:
        setAlpha(isOver(event) ? PRESSED_ALPHA : 1);
        break;
    case TouchPhase::Ended:
        setAlpha(1);
        if (isOver(event)) {
            // A tap flips a checkbox but can only turn a radio on. Lifting the finger elsewhere
            // skips both the change and the event.
            setState(m_style == SwitchStyle::Radio ? true : !m_on);
            if (auto handler = onRelease)
                handler(SwitchEvent { m_on, shared_from_this() });
        }
        break;
    case TouchPhase::Cancelled:
        setAlpha(1);
        break;
    }
    return true;
}

void Switch::show()
{
    m_onImage->setVisible(m_on);
    m_offImage->setVisible(!m_on);
}

void Switch::turnOffSiblingRadios()
{
    auto group = parent();
    if (!group)
        return;
    // Only direct children of the same parent are looked at; radios in nested groups keep their
    // state. The others are changed through their fields, not setState, and their listeners hear
    // nothing.
    for (const auto& child : group->children()) {
        auto* other = dynamic_cast<Switch*>(child.get());
        if (other && other != this && other->m_style == SwitchStyle::Radio && other->m_on) {
            other->m_on = false;
            other->show();
        }
    }
}

}
