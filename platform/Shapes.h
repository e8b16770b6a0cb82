#pragma once
// Rectangles, rounded rectangles, circles and lines. Anchors start at the centre (0.5, 0.5).

#include "platform/DisplayObject.h"

#include <vector>

namespace platform {

class Rect : public Primitive {
public:
    static std::shared_ptr<Rect> create(double width, double height);
    ObjectKind kind() const override { return ObjectKind::Rect; }

protected:
    Rect() = default;
};

class RoundedRect : public Primitive {
public:
    static std::shared_ptr<RoundedRect> create(double width, double height, double cornerRadius);
    ObjectKind kind() const override { return ObjectKind::RoundedRect; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius < 0 ? 0 : radius; }

protected:
    RoundedRect() = default;

private:
    double m_cornerRadius { 0 };
};

// Width and height are the diameter; setSize keeps the smaller side as the diameter.
class Circle : public Primitive {
public:
    static std::shared_ptr<Circle> create(double radius);
    ObjectKind kind() const override { return ObjectKind::Circle; }
    double radius() const { return width() / 2; }
    void setRadius(double radius) { setSize(2 * radius, 2 * radius); }
    void setSize(double width, double height) override;
    bool hitTest(Point content) const override;

protected:
    Circle() = default;
};

// A polyline drawn in the stroke colour at the stroke width (1 unless set). Its position is its first
// point; the other points are kept relative to it, so moving the line moves them all.
class Line : public Primitive {
public:
    static std::shared_ptr<Line> create(double x1, double y1, double x2, double y2);
    ObjectKind kind() const override { return ObjectKind::Line; }
    void append(double x, double y); // another point, in the coordinates of the first
    const std::vector<Point>& points() const { return m_points; } // relative to the first
    double width() const override;
    double height() const override;
    void setSize(double width, double height) override;
    Bounds localBox() const override;
    Point pivot() const override { return { 0, 0 }; }

protected:
    Line() = default;

private:
    std::vector<Point> m_points;
};

}
