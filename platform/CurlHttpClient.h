#pragma once
// HTTP through libcurl's multi interface: no thread, polled; 20 s time-out; plain http only to loopback.

#include "platform/HttpClient.h"

#include <map>
#include <memory>
#include <string>

namespace platform {

class Logger;

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(std::shared_ptr<Logger> logger, long timeoutMs = 20000);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    RequestId send(const HttpRequest& request) override;
    std::vector<std::pair<RequestId, HttpReply>> poll() override;
    bool isWaitingOnNetwork() const override { return !m_transfers.empty(); }
    void wait(int ms) override;

    // Refusal reason for a URL, empty when it may be fetched: only https, or http to 127.0.0.1/localhost/::1.
    static std::string refusalFor(const std::string& url);

    struct Transfer; // one request under way

private:
    void* m_multi { nullptr };
    std::shared_ptr<Logger> m_logger;
    long m_timeoutMs;
    std::map<void*, std::unique_ptr<Transfer>> m_transfers;
    std::vector<std::pair<RequestId, HttpReply>> m_refused;
    RequestId m_nextId { 1 };
};

}
