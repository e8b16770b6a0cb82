#include "server/store/Connections.h"

namespace store {

Connections::Connections(std::string location)
    : m_location(std::move(location))
{
}

Database& Connections::forThisThread()
{
    std::lock_guard lock(m_mutex);
    auto& connection = m_byThread[std::this_thread::get_id()];
    if (!connection)
        connection = std::make_unique<Database>(m_location, &m_writers);
    return *connection;
}

}
