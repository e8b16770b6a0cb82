/*
 * Puts addresses into one canonical text, so that they can be compared as plain strings, and works
 * out a request's client from them. The event loop stores what socketAddress gives in
 * request.peer; clientAddress starts there and steps back through the forwarded list while the
 * address it holds is a trusted one.
 */
#include "server/http/ClientAddress.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>

namespace http {

namespace {

// Every X-Forwarded-For entry, in the order the hops added them (headers given twice read as one list).
std::vector<std::string_view> forwardedFor(const HttpRequest& request)
{
    std::vector<std::string_view> hops;
    for (const auto& [name, value] : request.headers) {
        // The match is exact, so it relies on header names being held in lower case.
        if (name != "x-forwarded-for")
            continue;
        std::string_view list = value;
        while (!list.empty()) {
            size_t comma = list.find(',');
            hops.push_back(trimmedOfBlanks(list.substr(0, comma)));
            // "a, b" gives "a" then "b"; a comma at the very end adds no entry.
            list = comma == std::string_view::npos ? std::string_view {} : list.substr(comma + 1);
        }
    }
    return hops;
}

}

std::optional<std::string> canonicalAddress(std::string_view text)
{
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string address(text);
    char shown[INET6_ADDRSTRLEN] {};
    in_addr v4 {};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return inet_ntop(AF_INET, &v4, shown, sizeof shown);
    in6_addr v6 {};
    if (inet_pton(AF_INET6, address.c_str(), &v6) != 1)
        return std::nullopt;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::copy_n(v6.s6_addr + 12, 4, reinterpret_cast<unsigned char*>(&v4.s_addr));
        return inet_ntop(AF_INET, &v4, shown, sizeof shown);
    }
    return inet_ntop(AF_INET6, &v6, shown, sizeof shown);
}

std::string socketAddress(const sockaddr_storage& address)
{
    char shown[INET6_ADDRSTRLEN] {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        return inet_ntop(AF_INET, &v4.sin_addr, shown, sizeof shown);
    }
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, shown, sizeof shown);
        return canonicalAddress(shown).value_or("");
    }
    return "";
}

std::string clientAddress(const HttpRequest& request, const std::vector<std::string>& trustedProxies)
{
    auto trusted = [&](const std::string& address) {
        return std::find(trustedProxies.begin(), trustedProxies.end(), address) != trustedProxies.end();
    };
    std::string client = request.peer;
    const std::vector<std::string_view> hops = forwardedFor(request);
    // From the nearest hop back: each trusted front end vouches for the hop it names before it.
    for (auto hop = hops.rbegin(); hop != hops.rend() && trusted(client); ++hop) {
        // With peer P and list "A, B", B is taken if P is trusted, then A if B is too. An entry
        // that is no address ends the walk at the last good one.
        std::optional<std::string> named = canonicalAddress(*hop);
        if (!named)
            break;
        client = *named;
    }
    return client;
}

}
