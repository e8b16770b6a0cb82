#pragma once
// The writers of one database in this process wait here, in the order they came, instead of
// sleeping and polling in SQLite's busy handler (which stays only for other processes). Leaving
// hands the place straight to the next writer and wakes that one alone.
//
// Short writes may also be batched: those that arrive while a batch runs wait together, and one
// of them then runs them all in one transaction (see Database::write), so the writers share one
// turn of the queue and one commit instead of handing the place on for each.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace store {

class Database;

class WriterQueue {
public:
    void enter();
    void leave();

    // One write handed to a batch, with what became of it.
    struct Batched {
        std::function<void(Database&)> write;
        std::exception_ptr error;
        std::uint64_t commit { 0 }; // the batch's commit, for the group commit
        bool done { false };
        bool leads { false };
        std::condition_variable woken;
    };
    using BatchRunner = std::function<void(const std::vector<Batched*>& batch)>;

    // Returns once `write` ran: in a batch another thread ran, or in one this thread ran with
    // `run`, taking every write waiting when it started. `run` records each write's error and commit.
    void runBatched(Batched& write, const BatchRunner& run);

private:
    struct Waiter {
        std::condition_variable turn;
        bool admitted { false };
    };

    std::mutex m_mutex;
    std::deque<Waiter*> m_waiting;
    bool m_held { false };
    std::vector<Batched*> m_pending;
    bool m_batchRunning { false };
};

}
