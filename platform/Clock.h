#pragma once
// Time for the runtime: milliseconds of Unix time, real or moved by a test.

#include <chrono>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() const = 0;
    int64_t nowSeconds() const { return nowMs() / 1000; }
    virtual bool isManual() const { return false; }
};

// Wall time at construction, then steady time, so a clock change never fires timers early or late.
class RealClock final : public Clock {
public:
    RealClock();
    int64_t nowMs() const override;

private:
    int64_t m_startWallMs { 0 };
    std::chrono::steady_clock::time_point m_start;
};

// Starts at the wall clock's time; moves only when advanced.
class ManualClock final : public Clock {
public:
    ManualClock();
    explicit ManualClock(int64_t startMs)
        : m_nowMs(startMs)
    {
    }
    int64_t nowMs() const override { return m_nowMs; }
    bool isManual() const override { return true; }
    void advance(int64_t ms) { m_nowMs += ms > 0 ? ms : 0; }
    void setNow(int64_t ms) { m_nowMs = ms > m_nowMs ? ms : m_nowMs; }

private:
    int64_t m_nowMs { 0 };
};

}
