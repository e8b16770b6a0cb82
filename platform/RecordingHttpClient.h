/*
 * Sits in front of another transport: a request is copied to a log before being passed on, while
 * polling and waiting go straight through, so ids and replies are the inner client's own.
 */
#pragma once
// Wraps any transport and keeps a log of what was sent through it.

#include "platform/HttpClient.h"

#include <memory>
#include <vector>

namespace platform {

class RecordingHttpClient final : public HttpClient {
public:
    explicit RecordingHttpClient(std::shared_ptr<HttpClient> inner)
        : m_inner(std::move(inner))
    {
    }

    RequestId send(const HttpRequest& request) override
    {
        // Logged first, so the request is on record even if the inner send throws.
        m_log.push_back(request);
        return m_inner->send(request);
    }
    std::vector<std::pair<RequestId, HttpReply>> poll() override { return m_inner->poll(); }
    bool isWaitingOnNetwork() const override { return m_inner->isWaitingOnNetwork(); }
    void wait(int ms) override { m_inner->wait(ms); }

    const std::vector<HttpRequest>& requests() const { return m_log; }
    HttpClient& inner() { return *m_inner; }

private:
    std::shared_ptr<HttpClient> m_inner;
    std::vector<HttpRequest> m_log;
};

}
