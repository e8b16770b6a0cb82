/*
 * Reads the wall clock as whole Unix seconds, and starts the manual clock from that same reading.
 */
#include "server/http/Clock.h"

#include <chrono>

namespace http {

std::int64_t SystemClock::now() const
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock()
    : m_now(SystemClock().now())
{
}

}
