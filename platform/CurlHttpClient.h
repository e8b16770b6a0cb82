#pragma once
// HTTP through libcurl's multi interface: no thread, polled; 20 s time-out; plain http only to loopback;
// https with the server's certificate and name verified against the system's authorities or a given file.

#include "platform/HttpClient.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace platform {

class Logger;

class CurlHttpClient final : public HttpClient {
public:
    static constexpr long TIMEOUT_MS = 20000;

    // caFile: the certificate authorities to trust instead of the system's (empty: the system's).
    explicit CurlHttpClient(std::shared_ptr<Logger> logger, long timeoutMs = TIMEOUT_MS, std::filesystem::path caFile = {});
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
    std::string m_caFile;
    std::map<void*, std::unique_ptr<Transfer>> m_transfers;
    std::vector<std::pair<RequestId, HttpReply>> m_refused;
    RequestId m_nextId { 1 };
};

}
