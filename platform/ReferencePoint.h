#pragma once
// The nine points of an object's box and the edge functions that place objects by them.

#include "platform/Geometry.h"

namespace platform {

class DisplayObject;

// Any value outside the nine (e.g. a cast integer) counts as Center.
enum class ReferencePoint {
    TopLeft,
    TopCenter,
    TopRight,
    CenterLeft,
    Center,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

// Anchor fractions a point stands for: horizontal and vertical, each 0, 0.5 or 1.
Point anchorsOf(ReferencePoint point);

void setAnchors(DisplayObject& object, ReferencePoint point);
Point calculateReferencePoint(const DisplayObject& object, ReferencePoint point);
double getLeft(const DisplayObject& object);
double getRight(const DisplayObject& object);
double getTop(const DisplayObject& object);
double getBottom(const DisplayObject& object);
double getCenterX(const DisplayObject& object);
double getCenterY(const DisplayObject& object);

}
