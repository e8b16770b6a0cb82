/*
 * Connects a group to touch input and tracks the finger it holds until that finger lifts, is
 * cancelled or is taken by an enclosing scroller.
 */
#include "platform/controls/ControlSupport.h"

#include "platform/Runtime.h"

namespace platform {

void Control::listen()
{
    setAnchor(0, 0);
    setLogger(m_runtime->logger());
    onTouch = [this](const TouchEvent& event) {
        // A handler may drop the last outside reference; this one lasts until touch() returns.
        auto keepAlive = shared_from_this();
        return touch(event);
    };
}

bool Control::follow(const TouchEvent& event)
{
    if (event.phase == TouchPhase::Began) {
        m_tracking = true;
        m_runtime->setFocus(shared_from_this());
        return true;
    }
    if (!m_tracking)
        return false;
    if (handDragToScroller(*this, event)) {
        m_tracking = false;
        return false;
    }
    if (event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled)
        m_tracking = false;
    return true;
}

}
