/*
 * Reads system_clock only when a clock is constructed; RealClock later adds steady time to that
 * reading.
 */
#include "platform/Clock.h"

namespace platform {

static int64_t wallNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

RealClock::RealClock()
    : m_startWallMs(wallNowMs())
    , m_start(std::chrono::steady_clock::now())
{
}

int64_t RealClock::nowMs() const
{
    using namespace std::chrono;
    // Started at 5000 and read 250 ms later, this gives 5250.
    return m_startWallMs + duration_cast<milliseconds>(steady_clock::now() - m_start).count();
}

ManualClock::ManualClock()
    : m_nowMs(wallNowMs())
{
}

}
