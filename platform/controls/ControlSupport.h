#pragma once
// Small helpers the controls share: placing primitives by their top-left corner and asking whether a
// touch still lies on a control.

#include "platform/DisplayObject.h"
#include "platform/Group.h"

namespace platform {

class Scroller;

inline void placeTopLeft(DisplayObject& object, double x, double y)
{
    object.setAnchor(0, 0);
    object.setPosition(x, y);
}

inline bool containsContentPoint(const DisplayObject& object, double x, double y)
{
    Bounds box = object.contentBounds();
    return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

// The nearest scroll or list view that holds `object`, so a drag begun on a control inside can scroll it.
Scroller* enclosingScroller(const DisplayObject& object);

// Hands a touch that began on a control to the enclosing scroller once it moves like a drag; answers
// whether the scroller took it (the control then forgets the touch).
bool handDragToScroller(const DisplayObject& control, const struct TouchEvent& event);

}

namespace platform {

class Runtime;

// What every control shares: the runtime it was made by and the finger it follows.
class Control : public Group {
protected:
    explicit Control(Runtime& runtime)
        : m_runtime(&runtime)
    {
    }
    Runtime& runtime() const { return *m_runtime; }
    // Makes the group answer touches through touch(); call once right after construction.
    void listen();
    // Began: the control holds the touch. Moved past the slop inside a scroller: the scroller takes it.
    virtual bool touch(const TouchEvent& event) = 0;
    // Follows a touch the control holds; answers false once the touch was handed to a scroller.
    bool follow(const TouchEvent& event);
    bool isTracking() const { return m_tracking; }
    void stopTracking() { m_tracking = false; }
    bool isOver(const TouchEvent& event) const { return containsContentPoint(*this, event.x, event.y); }

private:
    Runtime* m_runtime;
    bool m_tracking { false };
};

}
