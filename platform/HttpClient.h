#pragma once
// The transport: asynchronous POSTs polled by the runtime, one completion per request.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

inline constexpr const char* FORM_CONTENT_TYPE = "application/x-www-form-urlencoded";

struct HttpRequest {
    std::string url {};
    std::string body {};
    std::string contentType { FORM_CONTENT_TYPE };
};

struct HttpReply {
    bool isError { false }; // transport failure: no reply arrived
    int status { 0 }; // kept for the log; callers need not read it
    std::string body {};
    std::string errorMessage {};
};

using RequestId = uint64_t;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Never completes inside this call; the completion comes from a later poll.
    virtual RequestId send(const HttpRequest& request) = 0;
    // Completions that arrived since the last poll, in arrival order.
    virtual std::vector<std::pair<RequestId, HttpReply>> poll() = 0;
    // True while a reply is awaited from the network (a held scripted reply does not count).
    virtual bool isWaitingOnNetwork() const = 0;
    // Blocks at most `ms` until network activity (the window loop sleeps here).
    virtual void wait(int ms) { (void)ms; }
};

}
