/*
 * Builds the basic shapes and gives circles and lines their own geometry. The factories go through
 * a local subclass because the constructors are protected, and they apply sizes through the
 * setters, so the clamped corner radius and the circle's equal sides hold from the start. A line
 * has no stored size: its box is worked out from its points when asked.
 */
#include "platform/Shapes.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::shared_ptr<Rect> Rect::create(double width, double height)
{
    struct Made : Rect { };
    auto rect = std::make_shared<Made>();
    rect->setSize(width, height);
    return rect;
}

std::shared_ptr<RoundedRect> RoundedRect::create(double width, double height, double cornerRadius)
{
    struct Made : RoundedRect { };
    auto rect = std::make_shared<Made>();
    rect->setSize(width, height);
    rect->setCornerRadius(cornerRadius);
    return rect;
}

std::shared_ptr<Circle> Circle::create(double radius)
{
    struct Made : Circle { };
    auto circle = std::make_shared<Made>();
    circle->setRadius(radius);
    return circle;
}

void Circle::setSize(double width, double height)
{
    // A 30 by 20 box gives a diameter of 20. The base version is named in the next call because a
    // plain setSize would call this override again without end.
    double diameter = std::min(width, height);
    DisplayObject::setSize(diameter, diameter);
}

bool Circle::hitTest(Point content) const
{
    Point local = contentToLocal(content);
    // The centre is at (r, r) in local coordinates. With r = 10 the point (10, 0) is on the edge
    // and hits, while the corner (0, 0) misses because 200 > 100.
    double r = radius();
    double dx = local.x - r;
    double dy = local.y - r;
    return dx * dx + dy * dy <= r * r;
}

std::shared_ptr<Line> Line::create(double x1, double y1, double x2, double y2)
{
    struct Made : Line { };
    auto line = std::make_shared<Made>();
    line->setPosition(x1, y1);
    // A line from (10, 20) to (40, 60) stores (0, 0) and (30, 40).
    line->m_points = { { 0, 0 }, { x2 - x1, y2 - y1 } };
    line->setStroke(BLACK, 1);
    line->setAnchor(0, 0);
    return line;
}

void Line::append(double x, double y) { m_points.push_back({ x, y }); }

Bounds Line::localBox() const
{
    Bounds box;
    for (const auto& p : m_points)
        box = box.united({ p.x, p.y, p.x, p.y });
    return box;
}

double Line::width() const { return localBox().width(); }
double Line::height() const { return localBox().height(); }

void Line::setSize(double, double) { warn("a line's size comes from its points; setSize ignored"); }

}
