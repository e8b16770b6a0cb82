#pragma once
// One-shot and repeating timers on the runtime's clock, each owned by a visit or by the app.

#include "platform/Visit.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {

class Clock;
class Logger;

enum class TimerMode { Once, Repeat };

struct TimerHandle {
    uint64_t id { 0 };
    bool isValid() const { return id != 0; }
    bool operator==(const TimerHandle&) const = default;
};

class Timers {
public:
    Timers(const Clock& clock, std::shared_ptr<Logger> logger);

    // A repeating timer first fires `delayMs` from now, then every `delayMs` (at least 1 ms).
    TimerHandle start(int64_t delayMs, std::function<void()> onTick, TimerMode mode,
        std::shared_ptr<const Visit> owner);
    // False (with a log line) when the timer already finished or was cancelled.
    bool cancel(TimerHandle handle);
    void cancelAll(const Visit& owner);
    bool isRunning(TimerHandle handle) const;

    // Fires every timer due by now, earliest first; a timer of an ended visit is dropped unfired.
    bool fireDue();
    // Due time of the earliest pending timer, if any; with `onceOnly`, of one-shot timers only.
    std::optional<int64_t> nextDue(bool onceOnly = false) const;
    size_t count() const { return m_timers.size(); }

private:
    struct Entry {
        int64_t due { 0 };
        int64_t interval { 0 };
        TimerMode mode { TimerMode::Once };
        std::function<void()> onTick;
        std::shared_ptr<const Visit> owner;
    };

    const Clock& m_clock;
    std::shared_ptr<Logger> m_logger;
    std::map<uint64_t, Entry> m_timers;
    uint64_t m_nextId { 1 };
};

}
