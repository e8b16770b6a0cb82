#pragma once
// The server's notion of now, in whole seconds of Unix time; tests set it by hand.

#include <atomic>
#include <cstdint>

namespace http {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now() const = 0;
};

class SystemClock : public Clock {
public:
    std::int64_t now() const override;
};

// Starts at the wall clock's time and moves only when told to.
class ManualClock : public Clock {
public:
    ManualClock();
    std::int64_t now() const override { return m_now.load(); }
    void set(std::int64_t seconds) { m_now.store(seconds); }
    void advance(std::int64_t seconds) { m_now.fetch_add(seconds); }

private:
    std::atomic<std::int64_t> m_now;
};

}
