#pragma once
// The address a request came from, as failed logins are counted per client. Behind a front end (a load
// balancer, an HTTPS proxy) every connection comes from the front end, so its address would be shared by
// all players; such a front end names the client in X-Forwarded-For. Any client may send that header
// itself, so it is believed only from the front ends the config trusts.

#include "server/http/HttpMessage.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <vector>

namespace http {

// An IPv4 or IPv6 address in its usual text form (IPv4 written as IPv6 shown as IPv4), or nothing
// when the text is not one.
std::optional<std::string> canonicalAddress(std::string_view text);

// The text form of a connection's remote address, without its port; empty for another kind of socket.
std::string socketAddress(const sockaddr_storage& address);

// The request's client: its connection's address, or, while that is a trusted front end, the address
// that front end names last in X-Forwarded-For.
std::string clientAddress(const HttpRequest& request, const std::vector<std::string>& trustedProxies);

}
