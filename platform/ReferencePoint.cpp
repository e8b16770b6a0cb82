/*
 * Converts between named points, anchor fractions and positions measured in the same space as the
 * object's x and y. Left and top are worked out from the object's kind and anchors; right, bottom
 * and centre build on them by adding width or height. A group without a reference point therefore
 * needs special care in only two helpers.
 */
#include "platform/ReferencePoint.h"

#include "platform/Group.h"

namespace platform {

Point anchorsOf(ReferencePoint point)
{
    switch (point) {
    case ReferencePoint::TopLeft: return { 0, 0 };
    case ReferencePoint::TopCenter: return { 0.5, 0 };
    case ReferencePoint::TopRight: return { 1, 0 };
    case ReferencePoint::CenterLeft: return { 0, 0.5 };
    case ReferencePoint::Center: return { 0.5, 0.5 };
    case ReferencePoint::CenterRight: return { 1, 0.5 };
    case ReferencePoint::BottomLeft: return { 0, 1 };
    case ReferencePoint::BottomCenter: return { 0.5, 1 };
    case ReferencePoint::BottomRight: return { 1, 1 };
    }
    return { 0.5, 0.5 };
}

void setAnchors(DisplayObject& object, ReferencePoint point)
{
    Point anchors = anchorsOf(point);
    object.setAnchor(anchors.x, anchors.y);
}

// A group without a reference point has its origin at x, y; its box starts where its content does.
static double leftOffset(const DisplayObject& object)
{
    // The kind check is what makes the static_cast valid. Content starting at -5 in such a group
    // at x 200 puts the left edge at 195.
    if (object.kind() == ObjectKind::Group) {
        const auto& group = static_cast<const Group&>(object);
        if (!group.referencePoint())
            return group.localContentBounds().left;
    }
    // The anchor is the share of the width lying left of x: width 100, anchor 0.5 and x 200 give a
    // left edge of 150.
    return -object.width() * object.anchorX();
}

static double topOffset(const DisplayObject& object)
{
    if (object.kind() == ObjectKind::Group) {
        const auto& group = static_cast<const Group&>(object);
        if (!group.referencePoint())
            return group.localContentBounds().top;
    }
    return -object.height() * object.anchorY();
}

double getLeft(const DisplayObject& object) { return object.x() + leftOffset(object); }
double getRight(const DisplayObject& object) { return getLeft(object) + object.width(); }
double getTop(const DisplayObject& object) { return object.y() + topOffset(object); }
double getBottom(const DisplayObject& object) { return getTop(object) + object.height(); }
double getCenterX(const DisplayObject& object) { return getLeft(object) + object.width() * 0.5; }
double getCenterY(const DisplayObject& object) { return getTop(object) + object.height() * 0.5; }

Point calculateReferencePoint(const DisplayObject& object, ReferencePoint point)
{
    Point anchors = anchorsOf(point);
    // Exact comparison works because anchorsOf returns only 0, 0.5 or 1. BottomLeft of a box at
    // left 10, top 20, height 40 gives 10, 60.
    double x = anchors.x == 0 ? getLeft(object) : anchors.x == 1 ? getRight(object) : getCenterX(object);
    double y = anchors.y == 0 ? getTop(object) : anchors.y == 1 ? getBottom(object) : getCenterY(object);
    return { x, y };
}

}
