#pragma once
// A group holds children in stacking order (first drawn first, last on top) and reports their bounds.

#include "platform/DisplayObject.h"

#include <optional>
#include <vector>

namespace platform {

class Group : public DisplayObject {
public:
    static std::shared_ptr<Group> create();
    // A root of drawing (the stage, the alert layer); objects under it are on stage.
    static std::shared_ptr<Group> createRoot();
    bool isRoot() const { return m_isRoot; }

    ObjectKind kind() const override { return ObjectKind::Group; }

    // Appends on top; an object that had another parent leaves it first.
    void insert(const std::shared_ptr<DisplayObject>& child);
    // Inserts at a 0-based stacking index (0 = bottom); an index past the end appends.
    void insert(size_t index, const std::shared_ptr<DisplayObject>& child);
    // Returns false (and logs) when the object is not a child.
    bool remove(const std::shared_ptr<DisplayObject>& child);
    void removeAll();
    size_t numChildren() const { return m_children.size(); }
    std::shared_ptr<DisplayObject> child(size_t index) const;
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return m_children; }
    std::optional<size_t> indexOf(const DisplayObject& child) const;

    // Union of the children's boxes in this group's own coordinates; empty at (0, 0) without children.
    Bounds localContentBounds() const;
    double width() const override { return localContentBounds().width(); }
    double height() const override { return localContentBounds().height(); }
    void setSize(double width, double height) override;
    Bounds localBox() const override { return localContentBounds(); }
    Point pivot() const override;

    // From now on x and y name this point of the content's bounds (the content moves, x and y do not).
    void setReferencePoint(ReferencePoint point) override;
    std::optional<ReferencePoint> referencePoint() const { return m_referencePoint; }

    // Children are drawn and touched only inside this box of own coordinates (a scroll view's window).
    void setClip(std::optional<Bounds> clip) { m_clip = clip; }
    const std::optional<Bounds>& clip() const { return m_clip; }

    bool hitTest(Point) const override { return false; }

    std::shared_ptr<Group> self() { return std::static_pointer_cast<Group>(shared_from_this()); }

protected:
    Group() = default;

private:
    friend class DisplayObject;
    void adopt(const std::shared_ptr<DisplayObject>& child);

    std::vector<std::shared_ptr<DisplayObject>> m_children;
    std::optional<ReferencePoint> m_referencePoint;
    std::optional<Bounds> m_clip;
    bool m_isRoot { false };
};

}
