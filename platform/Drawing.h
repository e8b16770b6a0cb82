#pragma once
// One drawing of a screen within its visit: the layer it draws in, and the owner of the timers, transitions
// and listeners made while it is open. Ending it (a new drawing, leaving the visit, or dropping it) takes its
// layer off the stage, and no callback of it runs again; nobody cancels or removes anything by hand.

#include "platform/Visit.h"

#include <memory>
#include <vector>

namespace platform {

class DisplayObject;
class Group;
class Timers;
class Transitions;

class Drawing {
public:
    Drawing(std::shared_ptr<Visit> owner, std::shared_ptr<Group> layer, Timers& timers, Transitions& transitions);
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // Objects drawn here go with the drawing.
    const std::shared_ptr<Group>& layer() const { return m_layer; }
    // An object drawn outside the layer (inside a control, on another layer) that also goes with it.
    void adopt(const std::shared_ptr<DisplayObject>& object);

    const std::shared_ptr<Visit>& owner() const { return m_owner; }
    bool isActive() const { return m_owner->isActive(); }
    // Idempotent; also what the destructor does.
    void end();

private:
    std::shared_ptr<Visit> m_owner;
    std::shared_ptr<Group> m_layer;
    std::vector<std::weak_ptr<DisplayObject>> m_adopted;
    Timers& m_timers;
    Transitions& m_transitions;
    bool m_ended { false };
};

}
