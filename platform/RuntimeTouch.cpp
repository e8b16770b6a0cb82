// Touch handling of the runtime: hit-testing, delivery, focus and taps.
#include "platform/Runtime.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Walks every ancestor up to the root, converting the point into each clipping group's own
// coordinates. collectHits checks clips only from its starting object down.
bool insideClip(const DisplayObject& object, Point content)
{
    for (auto up = object.parent(); up; up = up->parent()) {
        if (up->clip() && !up->clip()->contains(up->contentToLocal(content).x, up->contentToLocal(content).y))
            return false;
    }
    return true;
}

// Visible objects under the point, top-most first; each hit object is followed by its ancestors.
void collectHits(const std::shared_ptr<DisplayObject>& object, Point content, std::vector<std::shared_ptr<DisplayObject>>& hits)
{
    if (!object->isVisible())
        return;
    if (object->kind() == ObjectKind::Group) {
        auto group = std::static_pointer_cast<Group>(object);
        if (group->clip()) {
            Point local = group->contentToLocal(content);
            if (!group->clip()->contains(local.x, local.y))
                return;
        }
        auto children = group->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            collectHits(*it, content, hits);
        return;
    }
    if (!object->hitTest(content) || !insideClip(*object, content))
        return;
    // A listed node has its ancestors listed too, so the walk can stop there. With a button over a
    // picture in one panel, the list runs button, panel, the panel's ancestors, picture.
    for (std::shared_ptr<DisplayObject> node = object; node; node = node->parent()) {
        if (std::find(hits.begin(), hits.end(), node) != hits.end())
            break;
        hits.push_back(node);
    }
}

}

// While an alert shows, only its layer is searched, so objects beneath it get no new touches and
// no taps.
static std::vector<std::shared_ptr<DisplayObject>> hitsAt(const Runtime& runtime, const Alerts& alerts, Point p)
{
    std::vector<std::shared_ptr<DisplayObject>> hits;
    collectHits(alerts.isShowing() ? alerts.layer() : runtime.stage(), p, hits);
    return hits;
}

std::shared_ptr<DisplayObject> Runtime::objectAt(double x, double y) const
{
    for (const auto& hit : hitsAt(*this, m_alerts, { x, y }))
        if (hit->onTouch || hit->onTap)
            return hit;
    return nullptr;
}

// Null drops the focus. A refused object also drops the focus held before, so later events fall
// back to the touch's recorded receiver.
void Runtime::setFocus(const std::shared_ptr<DisplayObject>& object)
{
    if (object && !object->isOnStage()) {
        m_logger->warn("touch focus refused: the object is not on the stage");
        m_focus.reset();
        return;
    }
    m_focus = object;
}

// The event comes by value, so setting its target leaves the caller's copy unchanged for the next
// object in the hit list.
bool Runtime::deliverTouch(const std::shared_ptr<DisplayObject>& object, TouchEvent event)
{
    if (!object->onTouch)
        return false;
    event.target = object;
    auto handler = object->onTouch; // the handler may replace itself
    return handler(event);
}

void Runtime::cancelTouch()
{
    if (!m_touch.active)
        return;
    TouchEvent event { TouchPhase::Cancelled, m_touch.xStart, m_touch.yStart, m_touch.xStart, m_touch.yStart,
        m_touch.id, nullptr };
    auto focus = m_focus.lock();
    std::shared_ptr<DisplayObject> receiver = focus;
    if (!receiver && !m_touch.receivers.empty())
        receiver = m_touch.receivers.front().lock();
    // State is cleared before the handler runs, so a handler that causes another cancelTouch finds
    // no active touch and gets no second event.
    m_touch = TouchState {};
    m_focus.reset();
    if (receiver && receiver->isOnStage())
        deliverTouch(receiver, event);
}

void Runtime::handleTouch(const QueuedTouch& touch)
{
    Point p { touch.x, touch.y };
    if (touch.phase == TouchPhase::Began) {
        cancelTouch(); // one finger: a new touch ends the old one
        if (m_scenes.isChanging())
            return; // no touches while scenes slide
        m_touch = TouchState { true, ++m_touchCount, touch.x, touch.y, false, {} };
        TouchEvent event { TouchPhase::Began, touch.x, touch.y, touch.x, touch.y, m_touch.id, nullptr };
        for (const auto& hit : hitsAt(*this, m_alerts, p)) {
            if (deliverTouch(hit, event)) {
                // If the handler ended the touch, for instance through gotoScene, no receiver is
                // stored in the cleared state.
                if (m_touch.active)
                    m_touch.receivers.push_back(hit);
                break;
            }
        }
        return;
    }
    if (!m_touch.active)
        return;
    // Stays set once the finger has been TAP_SLOP or more from the start, so coming back does not
    // make a tap.
    if (std::hypot(touch.x - m_touch.xStart, touch.y - m_touch.yStart) >= TAP_SLOP)
        m_touch.movedFar = true;
    TouchEvent event { touch.phase, touch.x, touch.y, m_touch.xStart, m_touch.yStart, m_touch.id, nullptr };
    std::shared_ptr<DisplayObject> receiver = m_focus.lock();
    if (!receiver && !m_touch.receivers.empty())
        receiver = m_touch.receivers.front().lock();
    if (receiver && !receiver->isOnStage()) {
        m_logger->info("touch released: the object holding it was removed");
        receiver.reset();
        m_focus.reset();
    }
    bool ends = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled;
    bool tap = touch.phase == TouchPhase::Ended && !m_touch.movedFar;
    if (ends) {
        // Cleared before the handlers, whose scene change would otherwise send a Cancelled after
        // the Ended. The event and the tap were worked out from the state beforehand.
        m_touch = TouchState {};
    }
    if (receiver)
        deliverTouch(receiver, event);
    // Done after delivery, so a focus set in the final handler does not reach the next touch.
    if (ends)
        m_focus.reset();
    if (tap)
        deliverTap(touch.x, touch.y);
}

// Searches again at the release point, after the Ended handler has run. A handler returning false
// passes the tap to the next hit.
void Runtime::deliverTap(double x, double y)
{
    TapEvent event { x, y, 1, nullptr };
    for (const auto& hit : hitsAt(*this, m_alerts, { x, y })) {
        if (!hit->onTap)
            continue;
        event.target = hit;
        auto handler = hit->onTap;
        if (handler(event))
            return;
    }
}

}
