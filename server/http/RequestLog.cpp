#include "server/http/RequestLog.h"

#include <cstdio>

namespace http {

namespace {

// Names come from the request path: keep them printable and short.
std::string printable(const std::string& name)
{
    std::string shown;
    for (char c : name.substr(0, 80))
        shown += (c >= 0x21 && c <= 0x7e) ? c : '?';
    return shown.empty() ? "-" : shown;
}

}

RequestLog::RequestLog(std::ostream& out)
    : m_out(out)
{
}

void RequestLog::request(const std::string& method, const std::string& name, int status, double milliseconds)
{
    char time[32] = "-";
    if (milliseconds >= 0)
        std::snprintf(time, sizeof time, "%.1f ms", milliseconds);
    write(method + " " + printable(name) + " " + std::to_string(status) + " " + time);
}

void RequestLog::error(const std::string& name, const std::string& what)
{
    write("error " + printable(name) + ": " + what);
}

void RequestLog::note(const std::string& text)
{
    write(text);
}

void RequestLog::write(const std::string& line)
{
    std::lock_guard lock(m_mutex);
    m_out << line << '\n' << std::flush;
}

}
