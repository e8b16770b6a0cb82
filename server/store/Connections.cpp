#include "server/store/Connections.h"

namespace store {

Connections::Connections(std::string location)
    : m_location(std::move(location))
{
    if (!isPostgresLocation(m_location))
        m_sync = std::make_unique<WalSync>(std::string(sqlitePath(m_location)));
}

Database& Connections::forThisThread()
{
    std::lock_guard lock(m_mutex);
    auto& connection = m_byThread[std::this_thread::get_id()];
    if (!connection)
        connection = std::make_unique<Database>(m_location, &m_writers, m_sync.get());
    return *connection;
}

}
