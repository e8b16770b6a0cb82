#pragma once
// Hands each server thread its own connection to the one database file.

#include "server/store/Database.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace store {

class Connections {
public:
    explicit Connections(std::string path);

    // The calling thread's connection, opened on its first request.
    Database& forThisThread();

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::mutex m_mutex;
    std::map<std::thread::id, std::unique_ptr<Database>> m_byThread;
};

}
