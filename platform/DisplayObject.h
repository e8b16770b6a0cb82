#pragma once
// The base of every display object: position, size, anchors, look, touch handlers and the reference points.

#include "platform/Geometry.h"
#include "platform/ReferencePoint.h"
#include "platform/Touch.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Group;
class Logger;
class TextEntry;

enum class ObjectKind { Group, Rect, RoundedRect, Circle, Line, Image, ImageFrame, Text };
const char* kindName(ObjectKind kind);

// A 2D affine transform: (x, y) -> (a x + c y + e, b x + d y + f).
struct Transform {
    double a { 1 }, b { 0 }, c { 0 }, d { 1 }, e { 0 }, f { 0 };
    Point apply(Point p) const { return { a * p.x + c * p.y + e, b * p.x + d * p.y + f }; }
    Transform then(const Transform& outer) const; // this first, then outer
    bool invert(Transform& result) const;
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    virtual ObjectKind kind() const = 0;

    double x() const { return m_x; }
    double y() const { return m_y; }
    void setX(double x) { m_x = x; }
    void setY(double y) { m_y = y; }
    void setPosition(double x, double y)
    {
        m_x = x;
        m_y = y;
    }

    // Own size, unscaled. Groups report their content's size and ignore setSize.
    virtual double width() const { return m_width; }
    virtual double height() const { return m_height; }
    virtual void setSize(double width, double height);
    void setWidth(double width) { setSize(width, height()); }
    void setHeight(double height) { setSize(width(), height); }

    double anchorX() const { return m_anchorX; }
    double anchorY() const { return m_anchorY; }
    void setAnchor(double anchorX, double anchorY);

    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    double xScale() const { return m_xScale; }
    double yScale() const { return m_yScale; }
    void setScale(double xScale, double yScale);
    double rotation() const { return m_rotation; } // degrees, clockwise
    void setRotation(double degrees) { m_rotation = degrees; }

    Colour fillColour() const { return m_fill; }
    void setFillColour(Colour colour) { m_fill = colour; }
    Colour strokeColour() const { return m_stroke; }
    double strokeWidth() const { return m_strokeWidth; }
    void setStroke(Colour colour, double width);

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    // Every object but a group sets its anchors; a group makes x and y name that point of its content.
    virtual void setReferencePoint(ReferencePoint point);

    // Raises or lowers the object among its parent's children.
    void toFront();
    void toBack();
    // Detaches from the parent; the object lives on while someone holds it.
    void removeSelf();
    std::shared_ptr<Group> parent() const { return m_parent.lock(); }
    // True while the object hangs in a tree whose root is a runtime's stage or alert layer.
    bool isOnStage() const;

    // Box in own coordinates before position, rotation and scale: (0, 0) to (width, height) for most.
    virtual Bounds localBox() const { return { 0, 0, width(), height() }; }
    // The point of localBox that x and y name.
    virtual Point pivot() const { return { m_anchorX * width(), m_anchorY * height() }; }
    // Own coordinates to the parent's.
    Transform localTransform() const;
    // Own coordinates to content coordinates (the stage's).
    Transform contentTransform() const;
    Point localToContent(Point p) const { return contentTransform().apply(p); }
    Point contentToLocal(Point p) const;
    // Axis-aligned box in content coordinates after every transform.
    Bounds contentBounds() const;
    // The same for a box in own coordinates (a part of the object, such as a text's lines).
    Bounds contentBoundsOf(const Bounds& local) const;
    // Product of own and ancestors' alpha; false when any ancestor is hidden.
    double effectiveAlpha() const;
    bool isEffectivelyVisible() const;

    // Touch handlers; returning true consumes the event.
    std::function<bool(const TouchEvent&)> onTouch;
    std::function<bool(const TapEvent&)> onTap;

    // Whether a content point lies on the object (its box, a circle's disc); ignores visibility.
    virtual bool hitTest(Point content) const;

    // Controls that take typed text expose it here, so the test driver can type into them.
    virtual TextEntry* textEntry() { return nullptr; }
    // The text the driver finds the object by; texts answer their string, controls may answer a label.
    virtual std::string findableText() const { return {}; }

    void setLogger(std::shared_ptr<Logger> logger) { m_logger = std::move(logger); }
    const std::shared_ptr<Logger>& logger() const { return m_logger; }

protected:
    DisplayObject() = default;
    void warn(const std::string& message) const;

private:
    friend class Group;

    double m_x { 0 };
    double m_y { 0 };
    double m_width { 0 };
    double m_height { 0 };
    double m_anchorX { 0.5 };
    double m_anchorY { 0.5 };
    double m_alpha { 1 };
    bool m_visible { true };
    double m_xScale { 1 };
    double m_yScale { 1 };
    double m_rotation { 0 };
    Colour m_fill { WHITE };
    Colour m_stroke { BLACK };
    double m_strokeWidth { 0 };
    std::string m_name;
    std::weak_ptr<Group> m_parent;
    std::shared_ptr<Logger> m_logger;
};

// Every object but a group can also be asked for its reference points directly.
class Primitive : public DisplayObject {
public:
    Point getReferencePoint(ReferencePoint point) const { return calculateReferencePoint(*this, point); }

protected:
    Primitive() = default;
};

}
