#pragma once
// One line per request: what was asked, the status and the time taken. Never a body, a digest,
// a password or a token: a method is shown only when it is a known one, and every field is cut
// to a bound and shown in printable characters only.

#include <mutex>
#include <ostream>
#include <string>

namespace http {

class RequestLog {
public:
    explicit RequestLog(std::ostream& out);

    // A negative time is shown as unknown.
    void request(const std::string& method, const std::string& name, int status, double milliseconds);
    // A server-side failure; the text must not hold request data.
    void error(const std::string& name, const std::string& what);
    void note(const std::string& text);

private:
    void write(const std::string& line);

    std::ostream& m_out;
    std::mutex m_mutex;
};

}
