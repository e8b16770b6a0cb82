/*
 * Keeps an integer between two bounds and moves it by one when a touch starts and ends on the same
 * half. Two rectangles over the halves serve both as hit areas for halfAt and as the shade of a
 * press. touch() remembers the pressed half and hands it to step() as the delta; step() stores the
 * value, updates the dimmed signs and only then calls the listener.
 */
#include "platform/controls/Stepper.h"

#include "platform/Runtime.h"
#include "platform/controls/ControlLook.h"

#include <algorithm>

namespace platform {

namespace {
constexpr double AT_BOUND_ALPHA = 0.3;
const Colour PRESSED_SHADE { 0, 0, 0, 60 };
}

std::shared_ptr<Stepper> Stepper::create(Runtime& runtime, const StepperOptions& options)
{
    auto made = std::shared_ptr<Stepper>(new Stepper(runtime, options));
    made->build(options.width, options.height);
    return made;
}

// The maximum is settled before the value because std::clamp needs its low bound not to exceed its
// high one, so the members must stay declared in this order. Bounds 10 and 5 with an initial 7
// give a maximum and a value of 10, and both warnings.
Stepper::Stepper(Runtime& runtime, const StepperOptions& options)
    : Control(runtime)
    , m_minimum(options.minimumValue)
    , m_maximum(std::max(options.minimumValue, options.maximumValue))
    , m_value(std::clamp(options.initialValue, m_minimum, m_maximum))
{
    if (options.maximumValue < options.minimumValue)
        runtime.log().warn("stepper: maximum below minimum; the range is the minimum alone");
    if (m_value != options.initialValue)
        runtime.log().warn("stepper: initial value outside its bounds, clamped");
}

void Stepper::build(double width, double height)
{
    listen();
    const ControlTheme& theme = currentTheme(runtime());
    Display& display = runtime().display();
    auto me = self();
    Size natural = display.naturalSize(theme.stepperBody);
    // A size of zero or less falls back to half the picture's own: a picture 200 wide gives 100.
    // Width and height fall back separately.
    width = width > 0 ? width : natural.width / 2;
    height = height > 0 ? height : natural.height / 2;
    auto body = display.newImage(me, theme.stepperBody, width, height);
    placeTopLeft(*body, 0, 0);
    double half = width / 2;
    // The sign fits the smaller side of its half: at 100 by 40 each half is 50 wide, the sign is
    // 28, and the centres lie at 25 and 75.
    double glyph = std::min(half, height) * 0.7;
    m_minus = display.newImage(me, theme.stepperMinus, glyph, glyph);
    m_plus = display.newImage(me, theme.stepperPlus, glyph, glyph);
    m_minus->setPosition(half / 2, height / 2);
    m_plus->setPosition(half + half / 2, height / 2);
    m_minusArea = display.newRect(me, half, height);
    m_plusArea = display.newRect(me, half, height);
    placeTopLeft(*m_minusArea, 0, 0);
    placeTopLeft(*m_plusArea, half, 0);
    m_minusArea->setName("-");
    m_plusArea->setName("+");
    showPressed(0);
    showBounds();
}

void Stepper::setValue(int value)
{
    m_value = std::clamp(value, m_minimum, m_maximum);
    showBounds();
}

bool Stepper::touch(const TouchEvent& event)
{
    // Read before follow() is called, so the answer for a touch it turns down depends on the
    // tracking state beforehand.
    bool held = isTracking() || event.phase == TouchPhase::Began;
    if (!follow(event)) {
        showPressed(0);
        return held;
    }
    switch (event.phase) {
    case TouchPhase::Began:
        m_pressedHalf = halfAt(event);
        showPressed(m_pressedHalf);
        break;
    case TouchPhase::Moved:
        // Sliding onto the other half removes the shade instead of moving it; sliding back
        // restores it.
        showPressed(halfAt(event) == m_pressedHalf ? m_pressedHalf : 0);
        break;
    case TouchPhase::Ended:
        showPressed(0);
        if (m_pressedHalf != 0 && halfAt(event) == m_pressedHalf)
            step(m_pressedHalf);
        m_pressedHalf = 0;
        break;
    case TouchPhase::Cancelled:
        showPressed(0);
        m_pressedHalf = 0;
        break;
    }
    return true;
}

int Stepper::halfAt(const TouchEvent& event) const
{
    if (containsContentPoint(*m_minusArea, event.x, event.y))
        return -1;
    if (containsContentPoint(*m_plusArea, event.x, event.y))
        return 1;
    return 0;
}

void Stepper::showPressed(int half)
{
    m_minusArea->setFillColour(half < 0 ? PRESSED_SHADE : TRANSPARENT);
    m_plusArea->setFillColour(half > 0 ? PRESSED_SHADE : TRANSPARENT);
}

void Stepper::step(int delta)
{
    // At a maximum of 100 a plus gives 101, clamped back to 100, which equals the old value and
    // ends the step unreported.
    int next = std::clamp(m_value + delta, m_minimum, m_maximum);
    if (next == m_value)
        return;
    m_value = next;
    showBounds();
    // The handler is called through a copy, so a listener may replace or clear onPress without
    // destroying the function that is running.
    if (auto handler = onPress)
        handler(StepperEvent { delta > 0 ? StepperPhase::Increment : StepperPhase::Decrement, m_value, shared_from_this() });
}

void Stepper::showBounds()
{
    // Both signs are dimmed when the two bounds are equal.
    m_minus->setAlpha(m_value <= m_minimum ? AT_BOUND_ALPHA : 1);
    m_plus->setAlpha(m_value >= m_maximum ? AT_BOUND_ALPHA : 1);
}

}
