/*
 * Builds one-line log entries and appends them to a stream shared by all callers. Each public
 * method passes its texts through printable() or knownMethod() and hands the finished line to
 * write(), the one place that touches the stream.
 */
#include "server/http/RequestLog.h"

#include "server/http/HttpMessage.h"

#include <cstdio>
#include <string_view>

namespace http {

namespace {

constexpr size_t MAX_FIELD = 80;
constexpr size_t MAX_TEXT = 200;

// Only printable ASCII, cut to a bound, so nothing sent can forge a line or drive a terminal.
std::string printable(const std::string& text, size_t bound, bool blanks)
{
    std::string shown;
    // Without blanks a space becomes '?' as well, so a name stays one field: "a b" is shown as
    // "a?b".
    for (char c : text.substr(0, bound))
        shown += (c >= 0x21 && c <= 0x7e) || (blanks && c == ' ') ? c : '?';
    return shown.empty() ? "-" : shown;
}

std::string knownMethod(const std::string& method)
{
    return isKnownMethod(method) ? method : "-";
}

}

RequestLog::RequestLog(std::ostream& out)
    : m_out(out)
{
}

void RequestLog::request(const std::string& method, const std::string& name, int status, double milliseconds)
{
    // The dash stays for a negative time and for NaN, as neither passes the comparison.
    char time[32] = "-";
    if (milliseconds >= 0)
        std::snprintf(time, sizeof time, "%.1f ms", milliseconds);
    write(knownMethod(method) + " " + printable(name, MAX_FIELD, false) + " " + std::to_string(status) + " " + time);
}

void RequestLog::error(const std::string& name, const std::string& what)
{
    write("error " + printable(name, MAX_FIELD, false) + ": " + printable(what, MAX_TEXT, true));
}

void RequestLog::note(const std::string& text)
{
    write(printable(text, MAX_TEXT, true));
}

void RequestLog::write(const std::string& line)
{
    // Held for the text, the newline and the flush together, so lines from several threads do not
    // mix.
    std::lock_guard lock(m_mutex);
    m_out << line << '\n' << std::flush;
}

}
