/*
 * Stacks two pictures and an optional text in one group and swaps the visible picture as the
 * finger moves on and off. Creation takes two steps, because build() needs a shared pointer to the
 * button, which is not available inside the constructor. Touches pass through follow() first, then
 * showPressed() changes the look and emit() calls the owner's handlers.
 */
#include "platform/controls/ImageButton.h"

#include "platform/Runtime.h"
#include "platform/controls/ControlLook.h"

#include <algorithm>

namespace platform {

namespace {

// Room kept free on each side of a label, for the button's rounded ends.
constexpr double LABEL_INSET = 4;

}

std::shared_ptr<ImageButton> ImageButton::create(Runtime& runtime, const ImageButtonOptions& options)
{
    auto button = std::shared_ptr<ImageButton>(new ImageButton(runtime, options));
    button->build();
    return button;
}

ImageButton::ImageButton(Runtime& runtime, const ImageButtonOptions& options)
    : Control(runtime)
    , m_options(options)
    , m_label(options.label)
{
    if (m_options.overFile.empty())
        m_options.overFile = m_options.defaultFile;
    // The font is settled here, so a later switch of look leaves this button's labels as they are.
    if (m_options.font.empty())
        m_options.font = currentTheme(runtime).defaultFont;
}

void ImageButton::build()
{
    listen();
    Display& display = runtime().display();
    auto me = self();
    Size natural = display.naturalSize(m_options.defaultFile);
    double width = m_options.width > 0 ? m_options.width : natural.width;
    double height = m_options.height > 0 ? m_options.height : natural.height;
    m_default = display.newImage(me, m_options.defaultFile, width, height);
    m_over = display.newImage(me, m_options.overFile, width, height);
    placeTopLeft(*m_default, 0, 0);
    placeTopLeft(*m_over, 0, 0);
    m_over->setVisible(false);
    setLabel(m_label);
}

double ImageButton::labelWidth() const
{
    return m_text ? m_text->width() : 0;
}

void ImageButton::setLabel(const std::string& label)
{
    m_label = label;
    if (m_text) {
        m_text->removeSelf();
        m_text = nullptr;
    }
    if (m_label.empty())
        return;
    // The label never leaves its button: it shrinks (and at the floor is cut) to the button's inside.
    double inset = std::min(LABEL_INSET, m_default->width() / 4);
    // A button 100 wide leaves 92 for its label; one only 8 wide has its inset cut to 2 and leaves
    // 4. The colour follows the pressed state, so a label changed during a press matches the
    // picture.
    TextOptions text { m_label, m_options.font, m_options.fontSize, 0, TextAlign::Center,
        m_pressed ? m_options.overLabelColour : m_options.labelColour, TextFit::Shrink,
        m_default->width() - 2 * inset, m_default->height() };
    m_text = runtime().display().newText(self(), text);
    m_text->setPosition(m_default->width() / 2, m_default->height() / 2);
}

bool ImageButton::touch(const TouchEvent& event)
{
    // Must be read before follow(), which clears the tracking when a scroller takes the drag. That
    // last event still counts as handled, while a move that never began here does not.
    bool held = isTracking() || event.phase == TouchPhase::Began;
    if (!follow(event)) {
        showPressed(false);
        return held;
    }
    switch (event.phase) {
    case TouchPhase::Began:
        showPressed(true);
        emit(ButtonPhase::Press, event);
        break;
    case TouchPhase::Moved:
        // Sliding off shows the button at rest and sliding back shows it pressed again, without
        // any event to the owner.
        showPressed(isOver(event));
        break;
    case TouchPhase::Ended:
        showPressed(false);
        if (isOver(event))
            emit(ButtonPhase::Release, event);
        break;
    case TouchPhase::Cancelled:
        showPressed(false);
        break;
    }
    return true;
}

void ImageButton::showPressed(bool pressed)
{
    m_pressed = pressed;
    m_default->setVisible(!pressed);
    m_over->setVisible(pressed);
    if (m_text)
        m_text->setFillColour(pressed ? m_options.overLabelColour : m_options.labelColour);
}

void ImageButton::emit(ButtonPhase phase, const TouchEvent& event)
{
    ButtonEvent out { phase, event.x, event.y, shared_from_this() };
    // Calls go through copies, so a handler may replace or clear the callbacks without destroying
    // the function that is running.
    auto handler = phase == ButtonPhase::Press ? onPress : onRelease;
    auto both = onEvent;
    if (handler)
        handler(out);
    if (both)
        both(out);
}

}
