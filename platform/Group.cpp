/*
 * Keeps the two sides of the display tree in step: a group's ordered list of children and each
 * child's link to its parent. Both insert forms go through adopt, which detaches the child from
 * its old parent before linking it here. Size and pivot are computed from the children's boxes on
 * each request, so nothing has to be refreshed when a child changes.
 */
#include "platform/Group.h"

#include <algorithm>

namespace platform {

Bounds childBoundsInParent(const DisplayObject& child);

std::shared_ptr<Group> Group::create()
{
    // The constructor is protected, so make_shared needs a derived type that it can construct.
    struct Made : Group { };
    auto group = std::make_shared<Made>();
    group->setAnchor(0, 0);
    return group;
}

std::shared_ptr<Group> Group::createRoot()
{
    auto group = create();
    group->m_isRoot = true;
    return group;
}

void Group::adopt(const std::shared_ptr<DisplayObject>& child)
{
    if (auto old = child->parent())
        std::erase(old->m_children, child);
    child->m_parent = self();
    // A logger the child already has is kept.
    if (!child->logger() && logger())
        child->setLogger(logger());
}

static bool wouldCycle(const Group& group, const DisplayObject& child)
{
    if (&child == &group)
        return true;
    // A cycle would make this walk up the parents endless and let the groups keep each other
    // alive.
    for (auto up = group.parent(); up; up = up->parent())
        if (up.get() == &child)
            return true;
    return false;
}

void Group::insert(const std::shared_ptr<DisplayObject>& child) { insert(m_children.size() + 1, child); }

void Group::insert(size_t index, const std::shared_ptr<DisplayObject>& child)
{
    if (!child) {
        warn("cannot insert a missing object into a group");
        return;
    }
    if (wouldCycle(*this, *child)) {
        warn("cannot insert a group into itself or its own content");
        return;
    }
    bool sameParent = child->parent().get() == this;
    // Must be read before adopt, which takes the child out of the list. With children A, B, C,
    // insert(2, A) lowers the index to 1 and gives B, A, C.
    std::optional<size_t> oldIndex = sameParent ? indexOf(*child) : std::nullopt;
    adopt(child);
    if (oldIndex && *oldIndex < index)
        --index; // the child left a place below the target
    if (index > m_children.size())
        index = m_children.size();
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), child);
}

bool Group::remove(const std::shared_ptr<DisplayObject>& child)
{
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end()) {
        warn("cannot remove an object that is not in this group");
        return false;
    }
    (*found)->m_parent.reset();
    m_children.erase(found);
    return true;
}

void Group::removeAll()
{
    for (auto& child : m_children)
        child->m_parent.reset();
    m_children.clear();
}

std::shared_ptr<DisplayObject> Group::child(size_t index) const
{
    return index < m_children.size() ? m_children[index] : nullptr;
}

std::optional<size_t> Group::indexOf(const DisplayObject& child) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == &child)
            return i;
    return std::nullopt;
}

Bounds Group::localContentBounds() const
{
    if (m_children.empty())
        return {};
    // Starts from a real child: uniting with a default Bounds would pull (0, 0) into the box.
    Bounds all = childBoundsInParent(*m_children.front());
    for (size_t i = 1; i < m_children.size(); ++i)
        all = all.united(childBoundsInParent(*m_children[i]));
    return all;
}

void Group::setSize(double, double) { warn("a group's size comes from its content; setSize ignored"); }

Point Group::pivot() const
{
    if (!m_referencePoint)
        return { 0, 0 };
    // Content from 10 to 50 with anchorX 0.5 puts the pivot at x = 30.
    Bounds content = localContentBounds();
    return { content.left + anchorX() * content.width(), content.top + anchorY() * content.height() };
}

void Group::setReferencePoint(ReferencePoint point)
{
    setAnchors(*this, point);
    m_referencePoint = point;
}

}
