/*
 * Matches requests to scripted answers. send logs a request and gives it the oldest queued answer,
 * or else asks the responder; a request that gets neither stays open for answer or fail to fill by
 * its place in the log. Requests wait in m_pending until poll finds them with a reply that is not
 * held, hands it over and drops them, so even an answer known at send arrives only through poll.
 */
#include "platform/ScriptedHttpClient.h"

namespace platform {

void ScriptedHttpClient::queueReply(std::string body, int status)
{
    m_answers.push_back({ HttpReply { false, status, std::move(body), {} }, false });
}

void ScriptedHttpClient::queueFailure(std::string message)
{
    m_answers.push_back({ HttpReply { true, 0, {}, std::move(message) }, false });
}

void ScriptedHttpClient::queueHeldReply(std::string body, int status)
{
    m_answers.push_back({ HttpReply { false, status, std::move(body), {} }, true });
}

void ScriptedHttpClient::setResponder(std::function<std::optional<HttpReply>(const HttpRequest&)> responder)
{
    m_responder = std::move(responder);
}

RequestId ScriptedHttpClient::send(const HttpRequest& request)
{
    RequestId id = m_nextId++;
    m_log.push_back(request);
    Pending pending { id, m_log.size() - 1, std::nullopt, false };
    if (!m_answers.empty()) {
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        pending.held = answer.held;
        pending.reply = std::move(answer.reply);
    } else if (m_responder) {
        // A responder's reply is never held; an empty result leaves the request open.
        pending.reply = m_responder(request);
    }
    m_pending.push_back(std::move(pending));
    return id;
}

std::vector<std::pair<RequestId, HttpReply>> ScriptedHttpClient::poll()
{
    std::vector<std::pair<RequestId, HttpReply>> ready;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->reply && !it->held) {
            ready.emplace_back(it->id, std::move(*it->reply));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    return ready;
}

size_t ScriptedHttpClient::releaseHeld()
{
    size_t released = 0;
    for (auto& pending : m_pending)
        if (pending.held && pending.reply) {
            pending.held = false;
            ++released;
        }
    return released;
}

bool ScriptedHttpClient::deliver(size_t index, HttpReply reply)
{
    // A held request already has its reply, so it is not matched here and its reply cannot be
    // overwritten.
    for (auto& pending : m_pending)
        if (pending.logIndex == index && !pending.reply) {
            pending.reply = std::move(reply);
            return true;
        }
    return false;
}

bool ScriptedHttpClient::answer(size_t index, std::string body, int status)
{
    return deliver(index, HttpReply { false, status, std::move(body), {} });
}

bool ScriptedHttpClient::fail(size_t index, std::string message)
{
    return deliver(index, HttpReply { true, 0, {}, std::move(message) });
}

size_t ScriptedHttpClient::unanswered() const
{
    size_t count = 0;
    // A held request counts although its reply is set; once released it no longer does, even
    // before poll.
    for (const auto& pending : m_pending)
        if (!pending.reply || pending.held)
            ++count;
    return count;
}

}
