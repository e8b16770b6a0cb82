#include "server/store/WriterQueue.h"

namespace store {

void WriterQueue::enter()
{
    std::unique_lock lock(m_mutex);
    if (!m_held) {
        m_held = true;
        return;
    }
    Waiter me;
    m_waiting.push_back(&me);
    me.turn.wait(lock, [&] { return me.admitted; });
}

void WriterQueue::leave()
{
    std::lock_guard lock(m_mutex);
    if (m_waiting.empty()) {
        m_held = false;
        return;
    }
    // Notified under the lock: the waiter cannot return, and end its Waiter, before we are done with it.
    Waiter* next = m_waiting.front();
    m_waiting.pop_front();
    next->admitted = true;
    next->turn.notify_one();
}

}
