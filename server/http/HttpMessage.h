#pragma once
// One HTTP/1.x request as the front read it, and the reply a handler gives for it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

inline constexpr size_t MAX_BODY = 64 * 1024;

struct HttpRequest {
    std::string method;
    std::string path;    // percent-decoded, without the query
    std::string query;   // as sent, after the "?"
    int minorVersion { 1 };
    std::vector<std::pair<std::string, std::string>> headers;   // names in lower case
    std::string peer;    // the address the connection came from, without its port
    std::string body;
    // The body was longer than MAX_BODY: it was read to its end but not kept.
    bool bodyTooLarge { false };
    // Set when the request could not be read; the connection closes after the reply.
    int failure { 0 };

    // The first value of the header (name in lower case), or an empty text.
    const std::string& header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    bool wantsKeepAlive() const;
};

// The text without the blanks and tabs that may stand around a header's value or a list's item.
std::string_view trimmedOfBlanks(std::string_view text);

struct HttpResponse {
    int status { 200 };
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool close { false };

    // The status line, headers and (unless for HEAD) body on the wire.
    std::string serialize(bool withBody) const;
};

const char* reasonPhrase(int status);
// The time as a Date header writes it: "Mon, 28 Dec 2026 11:06:33 GMT".
std::string httpDate(std::int64_t unixSeconds);
// GET, HEAD, POST, PUT, DELETE, OPTIONS, PATCH, CONNECT or TRACE.
bool isKnownMethod(std::string_view method);

}
