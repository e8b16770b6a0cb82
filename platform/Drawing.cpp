/*
 * Ties everything made for one drawing to a single end call, which the destructor also makes; the
 * timers and transitions are held by reference and must outlive it.
 */
#include "platform/Drawing.h"

#include "platform/Group.h"
#include "platform/Timers.h"
#include "platform/Transitions.h"

namespace platform {

Drawing::Drawing(std::shared_ptr<Visit> owner, std::shared_ptr<Group> layer, Timers& timers, Transitions& transitions)
    : m_owner(std::move(owner))
    , m_layer(std::move(layer))
    , m_timers(timers)
    , m_transitions(transitions)
{
}

Drawing::~Drawing() { end(); }

void Drawing::adopt(const std::shared_ptr<DisplayObject>& object)
{
    if (object)
        m_adopted.push_back(object);
}

void Drawing::end()
{
    if (m_ended)
        return;
    // Set first, so a nested call to end returns at once.
    m_ended = true;
    m_owner->end();
    m_timers.cancelAll(*m_owner);
    m_transitions.cancelAll(*m_owner);
    m_layer->removeSelf();
    // Adopted objects are held weakly; those already destroyed are skipped.
    for (const auto& adopted : m_adopted)
        if (auto object = adopted.lock())
            object->removeSelf();
    m_adopted.clear();
}

}
