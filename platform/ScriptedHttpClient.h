#pragma once
// A transport for tests: logs every request and answers from queued replies, failures and held replies.

#include "platform/HttpClient.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

class ScriptedHttpClient final : public HttpClient {
public:
    // Each request takes the next queued answer in order. A held answer is delivered only at release.
    void queueReply(std::string body, int status = 200);
    void queueFailure(std::string message = "scripted failure");
    void queueHeldReply(std::string body, int status = 200);
    // Without a queued answer a request asks the responder; without one (or if it answers nothing) it
    // stays unanswered until answer(), fail() or release.
    void setResponder(std::function<std::optional<HttpReply>(const HttpRequest&)> responder);

    // Delivers every held reply (at the next poll), oldest first; returns how many.
    size_t releaseHeld();
    // Answers the request at `index` of requests() if it is still unanswered.
    bool answer(size_t index, std::string body, int status = 200);
    bool fail(size_t index, std::string message = "scripted failure");

    const std::vector<HttpRequest>& requests() const { return m_log; }
    size_t unanswered() const;
    void clearLog() { m_log.clear(); }

    RequestId send(const HttpRequest& request) override;
    std::vector<std::pair<RequestId, HttpReply>> poll() override;
    bool isWaitingOnNetwork() const override { return false; }

private:
    struct Answer {
        HttpReply reply;
        bool held { false };
    };
    struct Pending {
        RequestId id { 0 };
        size_t logIndex { 0 };
        std::optional<HttpReply> reply; // set once it may be delivered
        bool held { false };
    };
    bool deliver(size_t index, HttpReply reply);

    std::deque<Answer> m_answers;
    std::function<std::optional<HttpReply>(const HttpRequest&)> m_responder;
    std::vector<HttpRequest> m_log;
    std::vector<Pending> m_pending;
    RequestId m_nextId { 1 };
};

}
