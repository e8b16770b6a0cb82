/*
 * Runs POST requests on one libcurl multi handle in the caller's thread. send checks the address,
 * then either queues a refusal in m_refused or starts a transfer, kept in m_transfers under its
 * easy handle. poll returns both kinds of outcome with the id that send gave. Transfers advance
 * only inside send and poll, so poll must be called repeatedly, with wait to sleep in between.
 */
#include "platform/CurlHttpClient.h"

#include "platform/Logger.h"

#include <curl/curl.h>

#include <mutex>

namespace platform {

// Owns the buffers libcurl holds raw pointers to, so it must keep its address and outlive its easy
// handle; the map holds it by unique_ptr for that.
struct CurlHttpClient::Transfer {
    RequestId id { 0 };
    CURL* easy { nullptr };
    curl_slist* headers { nullptr };
    std::string body;
    std::string received;
    char error[CURL_ERROR_SIZE] {};
};

// Returning fewer bytes than offered makes libcurl fail the transfer, so a reply past 16 MiB ends
// as an error in poll and not as a cut-off body.
static size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<CurlHttpClient::Transfer*>(user);
    constexpr size_t LIMIT = 16 * 1024 * 1024; // no reply of the game server comes near this
    if (transfer->received.size() + size * count > LIMIT)
        return 0;
    transfer->received.append(data, size * count);
    return size * count;
}

CurlHttpClient::CurlHttpClient(std::shared_ptr<Logger> logger, long timeoutMs, std::filesystem::path caFile)
    : m_logger(std::move(logger))
    , m_timeoutMs(timeoutMs)
    , m_caFile(caFile.string())
{
    // libcurl requires its one process-wide initialisation before any handle exists.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_multi = curl_multi_init();
}

// Requests still under way are dropped without a reply. Each easy handle leaves the multi handle
// before its cleanup, and its header list is freed only after that.
CurlHttpClient::~CurlHttpClient()
{
    for (auto& [easy, transfer] : m_transfers) {
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), easy);
        curl_easy_cleanup(static_cast<CURL*>(easy));
        curl_slist_free_all(transfer->headers);
    }
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

std::string CurlHttpClient::refusalFor(const std::string& url)
{
    CURLU* parsed = curl_url();
    std::string refusal;
    char* scheme = nullptr;
    char* host = nullptr;
    // With no flags set, a text without a scheme fails here and is reported as not valid.
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK
        || curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK
        || curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        refusal = "not a valid address";
    } else {
        std::string s = scheme;
        std::string h = host;
        bool loopback = h == "127.0.0.1" || h == "localhost" || h == "[::1]" || h == "::1";
        if (s != "https" && !(s == "http" && loopback))
            refusal = s == "http" ? "plain http is allowed only to this machine" : "only http and https are allowed";
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);
    return refusal;
}

RequestId CurlHttpClient::send(const HttpRequest& request)
{
    RequestId id = m_nextId++;
    std::string refusal = refusalFor(request.url);
    if (!refusal.empty()) {
        m_logger->warn("request to " + request.url + " refused: " + refusal);
        // Queued and not returned, so the caller meets a refusal like other failures: by id, from
        // the next poll.
        m_refused.emplace_back(id, HttpReply { true, 0, {}, refusal });
        return id;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->body = request.body;
    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    transfer->headers = curl_slist_append(nullptr, ("Content-Type: " + request.contentType).c_str());
    // A name with no value removes the header, so libcurl does not wait for a 100-continue answer
    // before sending a larger body.
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl does not copy this text, so it must point into the Transfer and not the request. The
    // explicit size lets a body contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, m_timeoutMs);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy);
    m_transfers[easy] = std::move(transfer);
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(m_multi), &running);
    return id;
}

std::vector<std::pair<RequestId, HttpReply>> CurlHttpClient::poll()
{
    std::vector<std::pair<RequestId, HttpReply>> done = std::move(m_refused);
    m_refused.clear();
    if (m_transfers.empty())
        return done;
    auto* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        auto found = m_transfers.find(easy);
        if (found == m_transfers.end())
            continue;
        Transfer& transfer = *found->second;
        HttpReply reply;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        reply.status = static_cast<int>(status);
        // CURLE_OK means the exchange completed, whatever the HTTP status: a 404 comes here with
        // its body, while a failed connection goes below with status 0.
        if (message->data.result == CURLE_OK) {
            reply.body = std::move(transfer.received);
        } else {
            reply.isError = true;
            reply.errorMessage = transfer.error[0] ? transfer.error : curl_easy_strerror(message->data.result);
        }
        done.emplace_back(transfer.id, std::move(reply));
        // The message is no longer valid after this call, so its result is read above.
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(transfer.headers);
        m_transfers.erase(found);
    }
    return done;
}

void CurlHttpClient::wait(int ms)
{
    if (m_transfers.empty() || ms <= 0)
        return;
    int events = 0;
    // Returns early on socket activity; the reply itself still comes from poll.
    curl_multi_poll(static_cast<CURLM*>(m_multi), nullptr, 0, ms, &events);
}

}
