/*
 * Holds the placement maths and tree behaviour that display objects share. localTransform turns
 * position, pivot, scale and rotation into a matrix, contentTransform chains it with those of the
 * ancestors, and content bounds and hit tests are worked out from that chain. Transforms,
 * effective alpha and visibility are not cached but found by walking up the parents on each call,
 * so a change to a group shows at once in its descendants.
 */
#include "platform/DisplayObject.h"

#include "platform/Group.h"
#include "platform/Logger.h"

#include <cmath>
#include <cstdio>

namespace platform {

const char* kindName(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Group: return "group";
    case ObjectKind::Rect: return "rect";
    case ObjectKind::RoundedRect: return "roundedRect";
    case ObjectKind::Circle: return "circle";
    case ObjectKind::Line: return "line";
    case ObjectKind::Image: return "image";
    case ObjectKind::ImageFrame: return "frame";
    case ObjectKind::Text: return "text";
    }
    return "object";
}

Transform Transform::then(const Transform& o) const
{
    // The product outer x this. With a = 1, e = 10 here and a = 2, e = 5 outside, the result has a
    // = 2 and e = 2 * 10 + 5 = 25, so x = 1 goes to 27, as it does in two steps (11, then 27).
    return { o.a * a + o.c * b, o.b * a + o.d * b, o.a * c + o.c * d, o.b * c + o.d * d, o.a * e + o.c * f + o.e,
        o.b * e + o.d * f + o.f };
}

bool Transform::invert(Transform& r) const
{
    double det = a * d - b * c;
    // A scale of 0 on either axis flattens the plane and cannot be undone; r is then left as it
    // was.
    if (std::fabs(det) < 1e-12)
        return false;
    // r must not be this same transform, since a to f are still read after r's fields are written.
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.e = -(r.a * e + r.c * f);
    r.f = -(r.b * e + r.d * f);
    return true;
}

DisplayObject::~DisplayObject() = default;

static bool isFiniteNumber(double v) { return std::isfinite(v); }

void DisplayObject::setSize(double width, double height)
{
    // One bad number rejects the whole call, so both old sizes stay; a negative size becomes 0
    // instead.
    if (!isFiniteNumber(width) || !isFiniteNumber(height)) {
        warn("ignored a size that is not a number");
        return;
    }
    m_width = width < 0 ? 0 : width;
    m_height = height < 0 ? 0 : height;
}

void DisplayObject::setAnchor(double anchorX, double anchorY)
{
    m_anchorX = isFiniteNumber(anchorX) ? anchorX : 0.5;
    m_anchorY = isFiniteNumber(anchorY) ? anchorY : 0.5;
}

void DisplayObject::setAlpha(double alpha)
{
    m_alpha = !isFiniteNumber(alpha) ? 1 : alpha < 0 ? 0 : alpha > 1 ? 1 : alpha;
}

void DisplayObject::setScale(double xScale, double yScale)
{
    m_xScale = isFiniteNumber(xScale) ? xScale : 1;
    m_yScale = isFiniteNumber(yScale) ? yScale : 1;
}

void DisplayObject::setStroke(Colour colour, double width)
{
    m_stroke = colour;
    m_strokeWidth = isFiniteNumber(width) && width > 0 ? width : 0;
}

void DisplayObject::setReferencePoint(ReferencePoint point) { setAnchors(*this, point); }

void DisplayObject::toFront()
{
    auto group = parent();
    if (!group)
        return;
    // This reference keeps the object alive while it is briefly out of the group's list.
    auto self = shared_from_this();
    auto& list = group->m_children;
    std::erase(list, self);
    list.push_back(self);
}

void DisplayObject::toBack()
{
    auto group = parent();
    if (!group)
        return;
    auto self = shared_from_this();
    auto& list = group->m_children;
    std::erase(list, self);
    list.insert(list.begin(), self);
}

void DisplayObject::removeSelf()
{
    if (auto group = parent())
        group->remove(shared_from_this());
}

bool DisplayObject::isOnStage() const
{
    // A root counts as on stage itself; the loop below looks only at ancestors.
    if (kind() == ObjectKind::Group && static_cast<const Group*>(this)->isRoot())
        return true;
    for (auto up = parent(); up; up = up->parent())
        if (up->isRoot())
            return true;
    return false;
}

Transform DisplayObject::localTransform() const
{
    double radians = m_rotation * M_PI / 180.0;
    double cosR = std::cos(radians);
    double sinR = std::sin(radians);
    Point p = pivot();
    // translate(-pivot), scale, rotate, translate(x, y)
    Transform t;
    // The offset is chosen so that the pivot lands exactly on (x, y). For an unrotated object 100
    // wide with anchor 0.5, scale 2 and x 200, a = 2 and e = 200 - 2 * 50 = 100, so it spans 100
    // to 300 around 200.
    t.a = cosR * m_xScale;
    t.b = sinR * m_xScale;
    t.c = -sinR * m_yScale;
    t.d = cosR * m_yScale;
    t.e = m_x - (t.a * p.x + t.c * p.y);
    t.f = m_y - (t.b * p.x + t.d * p.y);
    return t;
}

Transform DisplayObject::contentTransform() const
{
    Transform t = localTransform();
    for (auto up = parent(); up; up = up->parent())
        t = t.then(up->localTransform());
    return t;
}

Point DisplayObject::contentToLocal(Point p) const
{
    Transform inverse;
    if (!contentTransform().invert(inverse))
        return { 0, 0 };
    return inverse.apply(p);
}

static Bounds transformBox(const Transform& t, const Bounds& box)
{
    // All four corners are needed because rotation can make any of them the outermost. A 100 x 40
    // box turned by 90 degrees about its origin covers x -40 to 0 and y 0 to 100.
    Point corners[4] = { t.apply({ box.left, box.top }), t.apply({ box.right, box.top }),
        t.apply({ box.left, box.bottom }), t.apply({ box.right, box.bottom }) };
    Bounds out { corners[0].x, corners[0].y, corners[0].x, corners[0].y };
    for (const auto& c : corners)
        out = out.united({ c.x, c.y, c.x, c.y });
    return out;
}

Bounds DisplayObject::contentBounds() const { return transformBox(contentTransform(), localBox()); }

Bounds DisplayObject::contentBoundsOf(const Bounds& local) const { return transformBox(contentTransform(), local); }

double DisplayObject::effectiveAlpha() const
{
    double alpha = m_alpha;
    // Alphas multiply: 0.5 inside a group of 0.5 gives 0.25.
    for (auto up = parent(); up; up = up->parent())
        alpha *= up->alpha();
    return alpha;
}

bool DisplayObject::isEffectivelyVisible() const
{
    if (!m_visible)
        return false;
    for (auto up = parent(); up; up = up->parent())
        if (!up->isVisible())
            return false;
    return true;
}

bool DisplayObject::hitTest(Point content) const
{
    // Testing in own coordinates follows a rotated object's real outline, not the larger box of
    // contentBounds. Points on the edges count as hits.
    Point local = contentToLocal(content);
    Bounds box = localBox();
    return local.x >= box.left && local.x <= box.right && local.y >= box.top && local.y <= box.bottom;
}

void DisplayObject::warn(const std::string& message) const
{
    // An object that was never given a logger reports to stderr.
    if (m_logger)
        m_logger->warn(message);
    else
        std::fprintf(stderr, "tarrowind: warning: %s\n", message.c_str());
}

// Used by Group's content bounds.
Bounds childBoundsInParent(const DisplayObject& child) { return transformBox(child.localTransform(), child.localBox()); }

}
