/*
 * Turns a vertical finger drag into an offset of a content group inside a clipped window. A touch
 * arrives through handleTouch, or through adoptTouch when a control inside gives it up. Either way
 * beginDrag records the starting point, dragTo works out the offset from it, and endDrag brings an
 * overshoot back to the nearest end. Offset changes pass through setScrollY, which moves the
 * content and calls scrolled() before the listener hears of the move. build() has to run first,
 * because the background, window and content are null until then.
 */
#include "platform/controls/Scroller.h"

#include "platform/Runtime.h"
#include "platform/controls/ControlSupport.h"

#include <cmath>

namespace platform {

const char* scrollPhaseName(ScrollPhase phase)
{
    switch (phase) {
    case ScrollPhase::Began:
        return "began";
    case ScrollPhase::Moved:
        return "moved";
    case ScrollPhase::Ended:
        return "ended";
    case ScrollPhase::LimitReached:
        return "limit reached";
    }
    return "";
}

const char* scrollDirectionName(ScrollDirection direction)
{
    switch (direction) {
    case ScrollDirection::Up:
        return "up";
    case ScrollDirection::Down:
        return "down";
    case ScrollDirection::None:
        break;
    }
    return "";
}

Scroller* enclosingScroller(const DisplayObject& object)
{
    for (auto up = object.parent(); up; up = up->parent())
        if (auto* scroller = dynamic_cast<Scroller*>(up.get()))
            return scroller;
    return nullptr;
}

bool handDragToScroller(const DisplayObject& control, const TouchEvent& event)
{
    if (event.phase != TouchPhase::Moved)
        return false;
    double dx = event.x - event.xStart, dy = event.y - event.yStart;
    // A mostly sideways move stays with the control: dx 20 with dy 12 is refused whatever the
    // slop, while equal distances count as vertical.
    if (std::abs(dy) <= TAP_SLOP || std::abs(dy) < std::abs(dx))
        return false;
    Scroller* scroller = enclosingScroller(control);
    if (!scroller)
        return false;
    scroller->adoptTouch(event);
    return true;
}

Scroller::Scroller(Runtime& runtime, double width, double height)
    : m_runtime(&runtime)
    , m_viewWidth(std::max(0.0, width))
    , m_viewHeight(std::max(0.0, height))
{
}

void Scroller::build()
{
    setAnchor(0, 0);
    setLogger(m_runtime->logger());
    auto me = self();
    m_background = m_runtime->display().newRect(me, m_viewWidth, m_viewHeight);
    placeTopLeft(*m_background, 0, 0);
    m_window = m_runtime->display().newGroup(me);
    m_window->setClip(Bounds { 0, 0, m_viewWidth, m_viewHeight });
    m_content = m_runtime->display().newGroup(m_window);
    // The handler captures a plain this; a shared pointer stored in the view's own member would
    // make the view keep itself alive.
    onTouch = [this](const TouchEvent& event) { return handleTouch(event); };
}

Point Scroller::pivot() const
{
    if (!referencePoint())
        return { 0, 0 };
    return { anchorX() * m_viewWidth, anchorY() * m_viewHeight };
}

// Content 500 high in a view 300 high can scroll by 200; content shorter than the view gives 0, so
// it has no range at all.
double Scroller::maxScrollY() const { return std::max(0.0, contentHeight() - m_viewHeight); }

// The floor of 30 applies up to a height of 375; a view 1000 high needs 80.
double Scroller::pullDistance() const { return std::max(30.0, 0.08 * m_viewHeight); }

void Scroller::scrollTo(double scrollY) { setScrollY(std::clamp(scrollY, 0.0, maxScrollY())); }

void Scroller::setScrollY(double scrollY)
{
    // The offset is taken unclamped so that a drag can show an overshoot; scrollTo clamps before
    // it calls this.
    m_scrollY = scrollY;
    m_content->setY(-scrollY);
    scrolled();
}

bool Scroller::handleTouch(const TouchEvent& event)
{
    // A listener may drop the view while it is told about this touch.
    auto keepAlive = shared_from_this();
    switch (event.phase) {
    case TouchPhase::Began:
        m_tracking = true;
        m_dragging = false;
        m_lastY = event.y;
        m_runtime->setFocus(shared_from_this());
        touchPressed(event);
        return true;
    case TouchPhase::Moved:
        if (!m_tracking)
            return false;
        if (!m_dragging) {
            // Until the finger leaves the slop on either axis the touch may still be a tap, so the
            // move is consumed without scrolling. After that the press is given up before the drag
            // is announced.
            if (std::abs(event.y - event.yStart) <= TAP_SLOP && std::abs(event.x - event.xStart) <= TAP_SLOP)
                return true;
            touchCancelled();
            beginDrag(event);
        }
        dragTo(event.y);
        return true;
    case TouchPhase::Ended:
        if (!m_tracking)
            return false;
        m_tracking = false;
        if (m_dragging)
            endDrag();
        else
            touchReleased(event);
        return true;
    case TouchPhase::Cancelled:
        if (!m_tracking)
            return false;
        m_tracking = false;
        if (m_dragging)
            endDrag();
        else
            touchCancelled();
        return true;
    }
    return false;
}

void Scroller::adoptTouch(const TouchEvent& event)
{
    // Tracking must be on here, since this view saw no Began for the touch and handleTouch refuses
    // later moves and lifts without it.
    m_tracking = true;
    m_runtime->setFocus(shared_from_this());
    beginDrag(event);
    dragTo(event.y);
}

void Scroller::beginDrag(const TouchEvent& event)
{
    m_dragging = true;
    // The drag is measured from where the finger came down, so the first dragTo also covers the
    // distance already travelled: down at 100, now at 120, offset 50 becomes 30.
    m_dragStartY = event.yStart;
    m_dragStartScroll = m_scrollY;
    m_lastY = event.yStart;
    report(ScrollPhase::Began, ScrollDirection::None);
}

// Past either end the content follows the finger at half speed, so the end is felt before it is let go.
void Scroller::dragTo(double y)
{
    // Working from the drag's start keeps the halving from piling up over successive moves. With a
    // limit of 200, a start offset of 180 and a finger 60 higher, wanted is 240 and becomes 220.
    double wanted = m_dragStartScroll - (y - m_dragStartY);
    double limit = maxScrollY();
    if (wanted < 0)
        wanted /= 2;
    else if (wanted > limit)
        wanted = limit + (wanted - limit) / 2;
    ScrollDirection direction = y < m_lastY ? ScrollDirection::Up : ScrollDirection::Down;
    m_lastY = y;
    setScrollY(wanted);
    report(ScrollPhase::Moved, direction);
}

void Scroller::endDrag()
{
    m_dragging = false;
    report(ScrollPhase::Ended, ScrollDirection::None);
    if (m_scrollY < 0) {
        // The overshoot must be judged before the offset is reset to 0. It is already halved, so a
        // pull distance of 30 takes 60 of finger travel past the top.
        bool isPull = -m_scrollY >= pullDistance();
        setScrollY(0);
        report(ScrollPhase::LimitReached, ScrollDirection::Down, isPull);
    } else if (m_scrollY > maxScrollY()) {
        setScrollY(maxScrollY());
        report(ScrollPhase::LimitReached, ScrollDirection::Up);
    }
}

void Scroller::report(ScrollPhase phase, ScrollDirection direction, bool isPull)
{
    if (onScroll)
        onScroll(ScrollEvent { phase, direction, isPull, m_scrollY });
}

}
