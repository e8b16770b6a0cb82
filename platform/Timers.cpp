/*
 * Keeps pending timers in a map by id and fires those that are due when fireDue is called; nothing
 * fires by itself, so the caller has to keep calling it. start stores an absolute due time from
 * the shared clock, which fireDue compares with now and nextDue reports. Timers of an ended visit
 * stay silent even if cancelAll was not called.
 */
#include "platform/Timers.h"

#include "platform/Clock.h"
#include "platform/Logger.h"

namespace platform {

Timers::Timers(const Clock& clock, std::shared_ptr<Logger> logger)
    : m_clock(clock)
    , m_logger(std::move(logger))
{
}

TimerHandle Timers::start(
    int64_t delayMs, std::function<void()> onTick, TimerMode mode, std::shared_ptr<const Visit> owner)
{
    if (!onTick) {
        m_logger->warn("a timer without a callback was not started");
        return {};
    }
    if (owner && !owner->isActive()) {
        m_logger->warn("a timer of a scene that was left was not started");
        return {};
    }
    if (delayMs < 0)
        delayMs = 0;
    // fireDue divides by a repeating interval, so it must not be 0; a one-shot may keep 0.
    int64_t interval = mode == TimerMode::Repeat && delayMs < 1 ? 1 : delayMs;
    uint64_t id = m_nextId++;
    m_timers[id] = Entry { m_clock.nowMs() + interval, interval, mode, std::move(onTick), std::move(owner) };
    return { id };
}

bool Timers::cancel(TimerHandle handle)
{
    if (m_timers.erase(handle.id) == 0) {
        m_logger->warn("timer " + std::to_string(handle.id) + " was already cancelled or finished");
        return false;
    }
    return true;
}

void Timers::cancelAll(const Visit& owner)
{
    // Matches this very visit; timers of a drawing within it stay until fireDue finds them due and
    // inactive.
    std::erase_if(m_timers, [&](const auto& item) { return item.second.owner.get() == &owner; });
}

bool Timers::isRunning(TimerHandle handle) const { return m_timers.count(handle.id) > 0; }

bool Timers::fireDue()
{
    bool fired = false;
    int64_t now = m_clock.nowMs();
    while (true) {
        // The earliest due timer first; equal times in the order they were started.
        auto next = m_timers.end();
        // Ids rise with each start and the map is ordered by id, so the strict comparison keeps
        // the older timer on a tie.
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->second.due <= now && (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        if (next == m_timers.end())
            return fired;
        uint64_t id = next->first;
        Entry& entry = next->second;
        if (entry.owner && !entry.owner->isActive()) {
            m_timers.erase(next);
            continue;
        }
        // Copied, since the entry may be erased before or during the call.
        std::function<void()> tick = entry.onTick;
        // Settled before the callback runs, so that it may cancel its own timer. Due 100, interval
        // 10 and now 135 give 100 + 10 * 4 = 140.
        if (entry.mode == TimerMode::Once)
            m_timers.erase(next);
        else // ticks missed while nothing ran (a stopped process) are skipped, not fired back to back
            entry.due += entry.interval * ((now - entry.due) / entry.interval + 1);
        fired = true;
        tick();
        (void)id;
    }
}

std::optional<int64_t> Timers::nextDue(bool onceOnly) const
{
    std::optional<int64_t> earliest;
    for (const auto& [id, entry] : m_timers) {
        if (onceOnly && entry.mode != TimerMode::Once)
            continue;
        if (entry.owner && !entry.owner->isActive())
            continue;
        if (!earliest || entry.due < *earliest)
            earliest = entry.due;
    }
    return earliest;
}

}
