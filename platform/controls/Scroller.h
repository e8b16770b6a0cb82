#pragma once
// The vertical scrolling both the scroll view and the list view share: a clipped window over a content
// group that follows the finger, stops at the ends when let go, and tells a listener what happened.

#include "platform/Group.h"
#include "platform/Shapes.h"
#include "platform/Touch.h"

#include <functional>
#include <memory>

namespace platform {

class Runtime;

enum class ScrollPhase { Began, Moved, Ended, LimitReached };
// The way the content moved: Up shows what lies below, Down what lies above.
enum class ScrollDirection { None, Up, Down };
const char* scrollPhaseName(ScrollPhase phase); // "began", "moved", "ended", "limit reached"
const char* scrollDirectionName(ScrollDirection direction); // "", "up", "down"

struct ScrollEvent {
    ScrollPhase phase { ScrollPhase::Began };
    ScrollDirection direction { ScrollDirection::None };
    // With LimitReached: the content was pulled down past its top by at least pullDistance() and let go.
    bool isPull { false };
    double scrollY { 0 };
};

class Scroller : public Group {
public:
    // How far the content is scrolled: 0 shows its top.
    double scrollY() const { return m_scrollY; }
    // Clamped to the scrollable range.
    void scrollTo(double scrollY);
    double maxScrollY() const;
    virtual double contentHeight() const = 0;
    // The group the content lives in; its (0, 0) is the view's top-left corner when unscrolled.
    const std::shared_ptr<Group>& content() const { return m_content; }

    Colour backgroundColour() const { return m_background->fillColour(); }
    void setBackgroundColour(Colour colour) { m_background->setFillColour(colour); }
    double viewWidth() const { return m_viewWidth; }
    double viewHeight() const { return m_viewHeight; }
    // How far past the top a pull must go to count when let go.
    double pullDistance() const;

    // The view reports its own box, not the content it scrolls.
    double width() const override { return m_viewWidth; }
    double height() const override { return m_viewHeight; }
    Bounds localBox() const override { return { 0, 0, m_viewWidth, m_viewHeight }; }
    Point pivot() const override;

    // Takes over a touch that began on a control inside and now moves like a drag.
    void adoptTouch(const TouchEvent& event);
    bool isDragging() const { return m_dragging; }

    std::function<void(const ScrollEvent&)> onScroll;

protected:
    Scroller(Runtime& runtime, double width, double height);
    // Builds the background, the window and the content group; call once right after construction.
    void build();
    Runtime& runtime() const { return *m_runtime; }
    // Called after every change of scrollY.
    virtual void scrolled() { }
    // A touch on the view's own area that no control inside took: put down, lifted without a drag, or
    // given up (a drag began or the touch was cancelled).
    virtual void touchPressed(const TouchEvent&) { }
    virtual void touchReleased(const TouchEvent&) { }
    virtual void touchCancelled() { }

private:
    bool handleTouch(const TouchEvent& event);
    void beginDrag(const TouchEvent& event);
    void dragTo(double y);
    void endDrag();
    void setScrollY(double scrollY);
    void report(ScrollPhase phase, ScrollDirection direction, bool isPull = false);

    Runtime* m_runtime;
    double m_viewWidth;
    double m_viewHeight;
    std::shared_ptr<Rect> m_background;
    std::shared_ptr<Group> m_window;
    std::shared_ptr<Group> m_content;
    double m_scrollY { 0 };
    bool m_tracking { false };
    bool m_dragging { false };
    double m_dragStartY { 0 };
    double m_dragStartScroll { 0 };
    double m_lastY { 0 };
};

}
