/*
 * Moves object properties from the values they had at the start to their targets, by the share of
 * time that has passed. start records the values and the clock time, and each update works out
 * progress afresh from the clock, so uneven gaps between updates add no drift. Finished entries
 * leave the map before their callbacks run, and an ended visit stops both the movement and the
 * callback.
 */
#include "platform/Transitions.h"

#include "platform/Clock.h"
#include "platform/DisplayObject.h"
#include "platform/Logger.h"

#include <vector>

namespace platform {

Transitions::Transitions(const Clock& clock, std::shared_ptr<Logger> logger)
    : m_clock(clock)
    , m_logger(std::move(logger))
{
}

TransitionHandle Transitions::start(const std::shared_ptr<DisplayObject>& object, const TransitionTarget& target,
    int64_t timeMs, std::function<void()> onComplete, std::shared_ptr<const Visit> owner)
{
    if (!object) {
        m_logger->warn("a transition of a missing object was not started");
        return {};
    }
    if (owner && !owner->isActive()) {
        m_logger->warn("a transition of a scene that was left was not started");
        return {};
    }
    // Read once here, so later updates mix from fixed end points instead of from the last drawn
    // value.
    Values from { object->x(), object->y(), object->alpha(), object->rotation(), object->xScale(), object->yScale() };
    uint64_t id = m_nextId++;
    // The entry holds the object weakly, so a running transition does not keep a removed object
    // alive.
    m_running[id] = Entry { object, from, target, m_clock.nowMs(), timeMs < 0 ? 0 : timeMs, std::move(onComplete),
        std::move(owner) };
    return { id };
}

bool Transitions::cancel(TransitionHandle handle)
{
    if (m_running.erase(handle.id) == 0) {
        m_logger->warn("transition " + std::to_string(handle.id) + " was already cancelled or finished");
        return false;
    }
    return true;
}

void Transitions::cancelAll(const Visit& owner)
{
    // Drops the entries without calling onComplete and leaves the objects where the last update
    // put them.
    std::erase_if(m_running, [&](const auto& item) { return item.second.owner.get() == &owner; });
}

bool Transitions::isRunning(TransitionHandle handle) const { return m_running.count(handle.id) > 0; }

void Transitions::apply(DisplayObject& object, const Entry& entry, double p)
{
    // Linear mix: from 10 to 30 at p 0.25 gives 10 + 20 * 0.25 = 15. At p 1 it gives the target.
    auto mix = [p](double from, const std::optional<double>& to) { return to ? from + (*to - from) * p : from; };
    const auto& to = entry.to;
    object.setPosition(mix(entry.from.x, to.x), mix(entry.from.y, to.y));
    if (to.alpha)
        object.setAlpha(mix(entry.from.alpha, to.alpha));
    if (to.rotation)
        object.setRotation(mix(entry.from.rotation, to.rotation));
    if (to.xScale || to.yScale)
        object.setScale(mix(entry.from.xScale, to.xScale), mix(entry.from.yScale, to.yScale));
}

bool Transitions::update()
{
    if (m_running.empty())
        return false;
    int64_t now = m_clock.nowMs();
    std::vector<std::pair<std::function<void()>, std::shared_ptr<const Visit>>> completed;
    for (auto it = m_running.begin(); it != m_running.end();) {
        Entry& entry = it->second;
        // The locked pointer keeps the object alive while its setters run.
        auto object = entry.object.lock();
        if (!object || (entry.owner && !entry.owner->isActive())) {
            it = m_running.erase(it);
            continue;
        }
        int64_t elapsed = now - entry.start;
        // A zero duration counts as finished, which also avoids dividing by zero. 50 ms into 200
        // ms gives 0.25.
        double progress = entry.duration == 0 ? 1.0 : static_cast<double>(elapsed) / static_cast<double>(entry.duration);
        if (progress > 1)
            progress = 1;
        apply(*object, entry, progress);
        if (progress >= 1) {
            // The owner goes along with the callback, because an earlier callback in the same
            // batch may end that visit.
            if (entry.onComplete)
                completed.emplace_back(std::move(entry.onComplete), entry.owner);
            it = m_running.erase(it);
        } else {
            ++it;
        }
    }
    // Callbacks run after the sweep, since they may start or cancel transitions.
    for (auto& [callback, owner] : completed)
        if (!owner || owner->isActive())
            callback();
    // True whenever something was registered on entry, even if each entry was dropped without
    // moving anything.
    return true;
}

std::optional<int64_t> Transitions::nextEnd() const
{
    std::optional<int64_t> earliest;
    for (const auto& [id, entry] : m_running)
        if (!earliest || entry.start + entry.duration < *earliest)
            earliest = entry.start + entry.duration;
    return earliest;
}

}
