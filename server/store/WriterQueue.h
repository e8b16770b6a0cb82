#pragma once
// The writers of one database in this process wait here, in the order they came, instead of
// sleeping and polling in SQLite's busy handler (which stays only for other processes).

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace store {

class WriterQueue {
public:
    void enter();
    void leave();

private:
    std::mutex m_mutex;
    std::condition_variable m_turn;
    std::uint64_t m_nextTicket { 0 };
    std::uint64_t m_serving { 0 };
};

}
