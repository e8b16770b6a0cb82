/*
 * Reads facts out of a parsed request and writes a response as HTTP/1.1 text. Header lookups
 * compare names exactly and rely on them being stored in lower case. serialize() sets the length
 * and connection headers itself, from the body and the close flag, so handlers should not add them
 * to the header list.
 */
#include "server/http/HttpMessage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace http {

std::string_view trimmedOfBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

namespace {

// Only the value is lowered, so the token must be passed in lower case.
bool containsToken(const std::string& value, const std::string& token)
{
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find(token) != std::string::npos;
}

}

const std::string& HttpRequest::header(const std::string& name) const
{
    // Static, so the reference returned for a missing header stays valid after the call.
    static const std::string NONE;
    for (const auto& [key, value] : headers) {
        if (key == name)
            return value;
    }
    return NONE;
}

bool HttpRequest::hasHeader(const std::string& name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& entry) { return entry.first == name; });
}

bool HttpRequest::wantsKeepAlive() const
{
    const std::string& connection = header("connection");
    // HTTP/1.0 closes unless asked to keep the connection; HTTP/1.1 keeps it unless asked to
    // close.
    if (minorVersion == 0)
        return containsToken(connection, "keep-alive");
    return !containsToken(connection, "close");
}

std::string HttpResponse::serialize(bool withBody) const
{
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    if (!contentType.empty())
        out += "Content-Type: " + contentType + "\r\n";
    for (const auto& [name, value] : headers)
        out += name + ": " + value + "\r\n";
    // Counts the body even when it is left out, so a HEAD reply states the length the GET would
    // have.
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    if (withBody)
        out += body;
    return out;
}

bool isKnownMethod(std::string_view method)
{
    static constexpr std::array<std::string_view, 9> METHODS { "GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH", "CONNECT", "TRACE" };
    return std::find(METHODS.begin(), METHODS.end(), method) != METHODS.end();
}

const char* reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 417: return "Expectation Failed";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // An unlisted code gets the phrase of its class: 204 gives "OK", 422 "Bad Request" and 504
    // "Internal Server Error".
    default: return status < 400 ? "OK" : status < 500 ? "Bad Request" : "Internal Server Error";
    }
}

std::string httpDate(std::int64_t unixSeconds)
{
    // Fixed English names keep the header independent of the locale. The order matches tm_wday,
    // where 0 is Sunday, and tm_mon, where 0 is January.
    static constexpr const char* DAYS[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static constexpr const char* MONTHS[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    std::time_t time = std::time_t(unixSeconds);
    std::tm utc {};
    // gmtime_r fills a local struct, so threads can format dates at the same time.
    gmtime_r(&time, &utc);
    // A date with a four-digit year takes 29 characters and the closing null.
    char text[32];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", DAYS[utc.tm_wday], utc.tm_mday, MONTHS[utc.tm_mon],
        utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

}
