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

void WriterQueue::runBatched(Batched& write, const BatchRunner& run)
{
    std::unique_lock lock(m_mutex);
    m_pending.push_back(&write);
    if (!m_batchRunning) {
        m_batchRunning = true;
        write.leads = true;
    }
    write.woken.wait(lock, [&] { return write.done || write.leads; });
    if (write.done)
        return;
    std::vector<Batched*> batch;
    batch.swap(m_pending);
    lock.unlock();
    try {
        run(batch);
    } catch (...) {
        for (Batched* member : batch)
            if (!member->error)
                member->error = std::current_exception();
    }
    lock.lock();
    // As in leave(): each is notified under the lock, so none ends its Batched before we are done with it.
    for (Batched* member : batch) {
        member->done = true;
        member->leads = false;
        if (member != &write)
            member->woken.notify_one();
    }
    if (m_pending.empty()) {
        m_batchRunning = false;
    } else {
        m_pending.front()->leads = true;
        m_pending.front()->woken.notify_one();
    }
}

}
