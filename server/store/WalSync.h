#pragma once
// Group commit for SQLite: the connections of one database commit without waiting for the disk
// (synchronous = NORMAL) and then wait here until the write-ahead log is on disk, one fsync
// serving every commit made before it started. A commit is acknowledged only after that, so it
// survives a power cut as with synchronous = FULL, without each writer holding the others up
// for its own fsync. Another connection may read a commit a moment before it is on disk; any
// write made after that read is acknowledged only once both are.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace store {

class WalSync {
public:
    explicit WalSync(std::string databasePath);
    ~WalSync();
    WalSync(const WalSync&) = delete;
    WalSync& operator=(const WalSync&) = delete;

    // Called by a writer right after its COMMIT, before the next writer's; its commit's number.
    std::uint64_t committed();
    // Returns once that commit is on disk; throws DatabaseError when the log cannot be synced.
    void waitUntilDurable(std::uint64_t commit);

private:
    bool syncLog();

    std::string m_logPath;
    std::mutex m_mutex;
    std::condition_variable m_synced;
    std::uint64_t m_committed { 0 };
    std::uint64_t m_durable { 0 };
    bool m_syncing { false };
    int m_fd { -1 };
    ino_t m_inode { 0 };
};

}
