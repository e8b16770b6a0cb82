#include "server/store/WalSync.h"

#include "server/store/Database.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

WalSync::WalSync(std::string databasePath)
    : m_logPath(std::move(databasePath) + "-wal")
{
}

WalSync::~WalSync()
{
    if (m_fd >= 0)
        close(m_fd);
}

std::uint64_t WalSync::committed()
{
    std::lock_guard lock(m_mutex);
    return ++m_committed;
}

void WalSync::waitUntilDurable(std::uint64_t commit)
{
    std::unique_lock lock(m_mutex);
    while (m_durable < commit) {
        if (m_syncing) {
            m_synced.wait(lock);
            continue;
        }
        m_syncing = true;
        const std::uint64_t covered = m_committed;
        lock.unlock();
        const bool synced = syncLog();
        lock.lock();
        m_syncing = false;
        if (synced)
            m_durable = std::max(m_durable, covered);
        m_synced.notify_all();
        if (!synced)
            throw DatabaseError("cannot write the database's log to disk");
    }
}

// Only the thread that is syncing gets here, so the descriptor needs no lock of its own.
bool WalSync::syncLog()
{
    struct stat now {};
    if (stat(m_logPath.c_str(), &now) != 0)
        // No log: the last checkpoint moved every commit into the database file and synced it.
        return errno == ENOENT;
    if (m_fd < 0 || now.st_ino != m_inode) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = open(m_logPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return errno == ENOENT;
        struct stat opened {};
        fstat(m_fd, &opened);
        m_inode = opened.st_ino;
    }
    return fsync(m_fd) == 0;
}

}
