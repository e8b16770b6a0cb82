#pragma once
// Hands each server thread its own connection to the one database, so the connections form a
// pool sized to the server's threads. SQLite connections share one writer queue and one group
// commit.

#include "server/store/Database.h"
#include "server/store/WalSync.h"
#include "server/store/WriterQueue.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace store {

class Connections {
public:
    explicit Connections(std::string location);

    // The calling thread's connection, opened on its first request.
    Database& forThisThread();

    const std::string& path() const { return m_location; }

private:
    std::string m_location;
    WriterQueue m_writers;
    std::unique_ptr<WalSync> m_sync;
    std::mutex m_mutex;
    std::map<std::thread::id, std::unique_ptr<Database>> m_byThread;
};

}
