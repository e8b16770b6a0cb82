#include "server/store/Connections.h"

namespace store {

Connections::Connections(std::string path)
    : m_path(std::move(path))
{
}

Database& Connections::forThisThread()
{
    std::lock_guard lock(m_mutex);
    auto& connection = m_byThread[std::this_thread::get_id()];
    if (!connection)
        connection = std::make_unique<Database>(m_path);
    return *connection;
}

}
