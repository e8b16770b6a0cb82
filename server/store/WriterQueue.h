#pragma once
// The writers of one database in this process wait here, in the order they came, instead of
// sleeping and polling in SQLite's busy handler (which stays only for other processes). Leaving
// hands the place straight to the next writer and wakes that one alone.

#include <condition_variable>
#include <deque>
#include <mutex>

namespace store {

class WriterQueue {
public:
    void enter();
    void leave();

private:
    struct Waiter {
        std::condition_variable turn;
        bool admitted { false };
    };

    std::mutex m_mutex;
    std::deque<Waiter*> m_waiting;
    bool m_held { false };
};

}
