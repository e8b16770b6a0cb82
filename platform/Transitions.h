#pragma once
// Timed changes of x, y, alpha, rotation and scale, linear over a time, with an end callback.

#include "platform/Visit.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {

class Clock;
class DisplayObject;
class Logger;

// Values to reach; an absent value is left as it is.
struct TransitionTarget {
    std::optional<double> x {};
    std::optional<double> y {};
    std::optional<double> alpha {};
    std::optional<double> rotation {};
    std::optional<double> xScale {};
    std::optional<double> yScale {};
};

struct TransitionHandle {
    uint64_t id { 0 };
    bool isValid() const { return id != 0; }
    bool operator==(const TransitionHandle&) const = default;
};

class Transitions {
public:
    Transitions(const Clock& clock, std::shared_ptr<Logger> logger);

    // Runs from the object's current values to `target` over `timeMs` (0: at the next update). onComplete
    // runs once the values are reached; a cancelled transition, or one whose object died, never completes.
    TransitionHandle start(const std::shared_ptr<DisplayObject>& object, const TransitionTarget& target,
        int64_t timeMs, std::function<void()> onComplete, std::shared_ptr<const Visit> owner);
    bool cancel(TransitionHandle handle); // false (logged) when already over
    void cancelAll(const Visit& owner);
    bool isRunning(TransitionHandle handle) const;
    size_t count() const { return m_running.size(); }

    // Moves every transition to the clock's now and completes those that reached their end.
    bool update();
    std::optional<int64_t> nextEnd() const;

private:
    struct Values {
        double x, y, alpha, rotation, xScale, yScale;
    };
    struct Entry {
        std::weak_ptr<DisplayObject> object;
        Values from;
        TransitionTarget to;
        int64_t start { 0 };
        int64_t duration { 0 };
        std::function<void()> onComplete;
        std::shared_ptr<const Visit> owner;
    };
    static void apply(DisplayObject& object, const Entry& entry, double progress);

    const Clock& m_clock;
    std::shared_ptr<Logger> m_logger;
    std::map<uint64_t, Entry> m_running;
    uint64_t m_nextId { 1 };
};

}
