#include "server/http/GameServer.h"

#include "server/http/Guard.h"
#include "server/store/Migrations.h"
#include "server/store/Retry.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>

namespace http {

namespace {

constexpr const char* UNKNOWN = "Unknown request.";
constexpr const char* BAD_KEY = "This app may not use the game server.  Please update it.";
constexpr const char* TOO_LARGE = "The request is too large.";
constexpr const char* UNREADABLE = "The request could not be read.";
constexpr const char* FAILED = "The game server could not answer.  Please try again later.";
constexpr const char* JSON_TYPE = "application/json";
constexpr size_t KEEP_ALIVE_REQUESTS = 1000;

using Clocked = std::chrono::steady_clock;

double millisecondsSince(Clocked::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clocked::now() - start).count();
}

void sendJson(httplib::Response& response, int status, const Reply& reply)
{
    response.status = status;
    response.set_content(dumpReply(reply), JSON_TYPE);
}

// TooLarge bodies were read to their end, so their connection can serve the next request.
enum class Body { Read, TooLarge, Unread, Broken };

// A larger body is not even read: the connection is closed instead.
constexpr size_t MAX_DRAINED = 1024 * 1024;

// Our own reading: the library's form parsing refuses bodies over 8 KiB before any handler runs.
Body readBody(const httplib::Request& request, const httplib::ContentReader& reader, std::string& body)
{
    if (request.get_header_value("Transfer-Encoding") != "chunked") {
        // Without a length there is no body; reading would wait for the connection to close.
        if (!request.has_header("Content-Length"))
            return Body::Read;
        const std::string length = request.get_header_value("Content-Length");
        size_t declared = 0;
        auto [end, problem] = std::from_chars(length.data(), length.data() + length.size(), declared);
        if (problem == std::errc::result_out_of_range || (problem == std::errc() && declared > MAX_DRAINED))
            return Body::Unread;
        if (problem != std::errc() || end != length.data() + length.size())
            return Body::Broken;
        if (declared == 0)
            return Body::Read;
    }
    size_t received = 0;
    bool complete = reader([&](const char* data, size_t size) {
        received += size;
        if (received <= MAX_BODY)
            body.append(data, size);
        return received <= MAX_DRAINED;
    });
    if (!complete)
        return received > MAX_DRAINED ? Body::Unread : Body::Broken;
    return received > MAX_BODY ? Body::TooLarge : Body::Read;
}

bool refuseUnreadBody(Body outcome, httplib::Response& response, int& status)
{
    if (outcome == Body::Read)
        return false;
    bool broken = outcome == Body::Broken;
    status = broken ? 400 : 413;
    sendJson(response, status, refusal(broken ? UNREADABLE : TOO_LARGE));
    if (outcome != Body::TooLarge)
        response.set_header("Connection", "close");
    return true;
}

Form queryFields(const httplib::Request& request)
{
    std::map<std::string, std::string> fields;
    for (const auto& [name, value] : request.params)
        fields[name] = value;
    return Form(std::move(fields));
}

const char* errorMessage(int status)
{
    if (status == 404 || status == 405)
        return UNKNOWN;
    if (status == 413)
        return TOO_LARGE;
    if (status >= 500)
        return FAILED;
    return UNREADABLE;
}

}

GameServer::GameServer(ServerSetup setup)
    : m_setup(std::move(setup))
    , m_clock(m_setup.clock ? *m_setup.clock : m_systemClock)
    , m_log(m_setup.log ? *m_setup.log : std::cout)
    , m_connections(m_setup.databasePath)
{
    {
        store::Database db(m_setup.databasePath);
        store::migrate(db);
    }
    std::filesystem::create_directories(m_setup.config.mailFolder);
    installRoutes();
}

GameServer::~GameServer()
{
    stop();
}

int GameServer::bind(const std::string& host, int port)
{
    int bound = port;
    if (port == 0)
        bound = m_http.bind_to_any_port(host);
    else if (!m_http.bind_to_port(host, port))
        bound = -1;
    if (bound > 0 && m_setup.config.baseUrl.empty())
        m_setup.config.baseUrl = "http://" + host + ":" + std::to_string(bound) + "/tarrowind";
    return bound;
}

bool GameServer::listen()
{
    return m_http.listen_after_bind();
}

void GameServer::stop()
{
    m_http.stop();
}

bool GameServer::isRunning() const
{
    return m_http.is_running();
}

void GameServer::installRoutes()
{
    int threads = m_setup.threads;
    m_http.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    m_http.set_tcp_nodelay(true);
    m_http.set_keep_alive_max_count(KEEP_ALIVE_REQUESTS);

    m_http.Post(R"(/tarrowind/?)", [this](const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
        answerBase(request, response, reader);
    });
    m_http.Post(R"(/tarrowind/([^/]+))", [this](const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
        answerNamed(request, response, &reader);
    });
    m_http.Get(R"(/tarrowind/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
        answerNamed(request, response, nullptr);
    });

    httplib::Server::HandlerWithResponse errorHandler = [this](const httplib::Request& request, httplib::Response& response) {
        if (!response.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        m_log.request(request.method, "-", response.status, -1);
        sendJson(response, response.status, refusal(errorMessage(response.status)));
        return httplib::Server::HandlerResponse::Handled;
    };
    m_http.set_error_handler(errorHandler);
    m_http.set_exception_handler([this](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        m_log.error("-", "unexpected failure");
        sendJson(response, 500, refusal(FAILED));
    });
}

void GameServer::answerBase(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader)
{
    auto start = Clocked::now();
    std::string body;
    int status = 200;
    if (!refuseUnreadBody(readBody(request, reader, body), response, status)) {
        Reply reply;
        reply["result"] = true;
        sendJson(response, status, reply);
    }
    m_log.request(request.method, "/", status, millisecondsSince(start));
}

void GameServer::answerNamed(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader* reader)
{
    auto start = Clocked::now();
    std::string name = request.matches[1];
    int status = 200;
    std::string body;
    if (reader && refuseUnreadBody(readBody(request, *reader, body), response, status)) {
        m_log.request(request.method, name, status, millisecondsSince(start));
        return;
    }
    bool isPost = reader != nullptr;
    if (isPost && m_setup.scripts.count(name)) {
        answerScript(name, body, response, status);
    } else if (m_setup.pages.count(name)) {
        answerPage(name, { request.method, isPost ? Form::decode(body) : queryFields(request) }, response, status);
    } else {
        status = 404;
        sendJson(response, status, refusal(UNKNOWN));
    }
    m_log.request(request.method, name, status, millisecondsSince(start));
}

void GameServer::answerScript(const std::string& name, const std::string& body, httplib::Response& response, int& status)
{
    Form form = Form::decode(body);
    if (!hasRequestKey(form, m_setup.config)) {
        status = 403;
        sendJson(response, status, refusal(BAD_KEY));
        return;
    }
    Reply reply;
    try {
        RequestContext context { m_connections.forThisThread(), m_clock, m_setup.config, m_log };
        reply = store::withRetries([&] { return m_setup.scripts.at(name)(form, context); });
    } catch (const Refusal& refused) {
        reply = refused.reply();
    } catch (const std::exception& failure) {
        m_log.error(name, failure.what());
        status = 500;
        reply = refusal(FAILED);
    }
    sendJson(response, status, reply);
}

void GameServer::answerPage(const std::string& name, const PageRequest& pageRequest, httplib::Response& response, int& status)
{
    Page page;
    try {
        RequestContext context { m_connections.forThisThread(), m_clock, m_setup.config, m_log };
        page = store::withRetries([&] { return m_setup.pages.at(name)(pageRequest, context); });
    } catch (const std::exception& failure) {
        m_log.error(name, failure.what());
        page = htmlPage(500, "Tarrowind", FAILED);
    }
    status = page.status;
    response.status = page.status;
    for (const auto& [header, value] : page.headers)
        response.set_header(header, value);
    response.set_content(page.body, page.contentType);
}

}
