/*
 * Keeps log messages in memory in the order they arrive, where contains() can search them, and
 * copies them to stderr while echo is on; warnings are stored with their prefix.
 */
#include "platform/Logger.h"

#include <cstdio>

namespace platform {

void Logger::warn(const std::string& message)
{
    m_lines.push_back("warning: " + message);
    if (m_echo)
        std::fprintf(stderr, "tarrowind: warning: %s\n", message.c_str());
}

void Logger::info(const std::string& message)
{
    m_lines.push_back(message);
    if (m_echo)
        std::fprintf(stderr, "tarrowind: %s\n", message.c_str());
}

bool Logger::contains(const std::string& fragment) const
{
    for (const auto& line : m_lines)
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

}
