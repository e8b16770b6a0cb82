#pragma once
// The one place a request's transaction is run again: when the engine reports that a concurrent
// writer won (PostgreSQL's deadlock, serialisation failure or a key inserted first), the whole
// request runs again from its start, on what that writer committed. SQLite never reports one:
// its writers queue.

#include "server/store/Database.h"

#include <chrono>
#include <optional>
#include <random>
#include <thread>

namespace store {

inline constexpr int MAX_REQUEST_ATTEMPTS = 20;

template <typename Work>
auto withRetries(Work&& work) -> decltype(work())
{
    std::optional<std::minstd_rand> jitter; // made at the first retry: opening the device costs every request
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const RetryableError&) {
            if (attempt == MAX_REQUEST_ATTEMPTS)
                throw;
        }
        // A short random pause keeps the same writers from meeting again at once.
        const int limit = std::min(attempt, 10) * 500;
        if (!jitter)
            jitter.emplace(std::random_device {}());
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, limit)(*jitter)));
    }
}

}
