/*
 * Answers each HTTP request the front hands over and logs it with its status and time taken. The
 * constructor migrates the database, then gives HttpFront a lambda around answer(), which settles
 * refusals itself and passes named paths to answerNamed(), and from there to a script or a page.
 * The status travels down by reference so that answer() can log what the deeper methods chose.
 * Call bind() before listen(): listen() returns false with no socket bound, and bind() fills in
 * the base URL that handlers read.
 */
#include "server/http/GameServer.h"
#include "server/http/ServerOptions.h"

#include "server/http/ClientAddress.h"
#include "server/http/Guard.h"
#include "server/store/Migrations.h"
#include "server/store/Retry.h"

#include <algorithm>
#include <cctype>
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
constexpr const char* BASE_PATH = "/tarrowind";

using Clocked = std::chrono::steady_clock;

// The steady clock keeps a change of the system time from distorting the logged durations.
double millisecondsSince(Clocked::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clocked::now() - start).count();
}

HttpResponse json(int status, const Reply& reply)
{
    HttpResponse response;
    response.status = status;
    response.contentType = JSON_TYPE;
    response.body = dumpReply(reply);
    return response;
}

// Anything not matched by the first three tests, such as 400, 408 or 431, counts as a request that
// could not be read.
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

// Form bodies only: a multipart body is no form.
bool isMultipart(const HttpRequest& request)
{
    // Ten characters are exactly the length of "multipart/", so the boundary and the rest of the
    // value drop out; a missing or shorter header cannot match.
    std::string type = request.header("content-type").substr(0, 10);
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return type == "multipart/";
}

// The name under /tarrowind/, or an empty text for a path outside it.
std::string namedPath(const std::string& path)
{
    // "/tarrowind/login" gives "login", while "/tarrowind/", "/tarrowind/a/b" and "/tarrowindx"
    // all give an empty text.
    std::string prefix = std::string(BASE_PATH) + "/";
    if (path.compare(0, prefix.size(), prefix) != 0)
        return {};
    std::string name = path.substr(prefix.size());
    return name.find('/') == std::string::npos ? name : std::string();
}

bool isBaseTarget(const std::string& path)
{
    return path == BASE_PATH || path == std::string(BASE_PATH) + "/";
}

// HTTP/1.1 names the host it asks once; HTTP/1.0 may leave it out.
bool namesOneHost(const HttpRequest& request)
{
    // Two Host headers are refused even under HTTP/1.0; only a missing one is excused there.
    auto hosts = std::count_if(request.headers.begin(), request.headers.end(), [](const auto& entry) { return entry.first == "host"; });
    return hosts == 1 || (hosts == 0 && request.minorVersion == 0);
}

bool listsMethod(std::string_view allowed, std::string_view method)
{
    // Walks the list comma by comma. For "GET, HEAD, POST" the commas are at 3 and 9; the last
    // item ends at the size, 15, which moves the position to 16 and ends the loop.
    for (size_t at = 0; at <= allowed.size();) {
        size_t comma = std::min(allowed.find(',', at), allowed.size());
        if (trimmedOfBlanks(allowed.substr(at, comma - at)) == method)
            return true;
        at = comma + 1;
    }
    return false;
}

// Null means plain HTTP. If just one of the two paths is set, the context is still built rather
// than quietly serving without TLS.
std::shared_ptr<const TlsContext> tlsFor(const ServerSetup& setup)
{
    if (setup.tlsCertificate.empty() && setup.tlsKey.empty())
        return nullptr;
    return std::make_shared<const TlsContext>(setup.tlsCertificate, setup.tlsKey);
}

}

// The clock, log and connections read from m_setup, not from the moved-from parameter, so m_setup
// must stay declared before them.
GameServer::GameServer(ServerSetup setup)
    : m_setup(std::move(setup))
    , m_clock(m_setup.clock ? *m_setup.clock : m_systemClock)
    , m_log(m_setup.log ? *m_setup.log : std::cout)
    , m_connections(m_setup.databasePath)
{
    FrontSettings front { m_setup.threads, 0, m_setup.requestTimeout, m_setup.idleTimeout, 1000, tlsFor(m_setup) };
    {
        // The block closes this connection once the schema is current, before the front exists and
        // any worker can ask for its own.
        store::Database db(m_setup.databasePath);
        store::migrate(db);
    }
    std::filesystem::create_directories(m_setup.config.mailFolder);
    m_front = std::make_unique<HttpFront>(
        std::move(front),
        [this](const HttpRequest& request) {
            HttpResponse response;
            try {
                response = answer(request);
            } catch (const std::exception&) {
                // Last resort for exceptions that escape answer(). The Date header is added after
                // the catch, so this reply carries one too.
                m_log.error("-", "unexpected failure");
                response = json(500, refusal(FAILED));
                response.close = true;
            }
            response.headers.emplace_back("Date", httpDate(m_clock.now()));
            return response;
        },
        [this] { m_log.request("-", "-", 408, -1); });
}

GameServer::~GameServer()
{
    // m_front is declared last and so destroyed first, while the log, clock and connections its
    // handler uses still exist.
    stop();
}

int GameServer::bind(const std::string& host, int port)
{
    int bound = m_front->bind(host, port);
    // Uses the port really bound, so a request for port 0 still yields a usable address. A
    // configured base URL is left alone.
    if (bound > 0 && m_setup.config.baseUrl.empty()) {
        std::string scheme = m_setup.tlsCertificate.empty() ? "http" : "https";
        m_setup.config.baseUrl = scheme + "://" + urlAuthority(host, bound) + BASE_PATH;
    }
    return bound;
}

bool GameServer::listen()
{
    return m_front->run();
}

void GameServer::stop()
{
    m_front->stop();
}

bool GameServer::isRunning() const
{
    return m_front->isRunning();
}

HttpResponse GameServer::answer(const HttpRequest& request)
{
    auto start = Clocked::now();
    bool isPost = request.method == "POST";
    bool isBase = isPost && isBaseTarget(request.path);
    std::string name = namedPath(request.path);
    // Empty means nothing is known at this path, which leads to 404; a non-empty list without the
    // request's method leads to 405.
    const std::string allowed = allowedMethods(request.path, name);
    bool refusedMethod = !allowed.empty() && !listsMethod(allowed, request.method);
    bool routed = isBase || (!name.empty() && (isPost || request.method == "GET" || request.method == "HEAD"));
    // An unroutable path is logged as "-". A GET for an unknown single name still counts as
    // routed, so its name is logged with the 404 from answerNamed().
    std::string logged = isBaseTarget(request.path) ? "/" : routed || refusedMethod ? name : "-";
    int status = 200;
    HttpResponse response;
    // The order matters: a request that failed to parse may have its other fields unfilled, so it
    // is answered before any of them decides the reply.
    if (request.failure) {
        status = request.failure;
        response = json(status, refusal(errorMessage(status)));
        response.close = true;
    } else if (!namesOneHost(request)) {
        status = 400;
        response = json(status, refusal(UNREADABLE));
        response.close = true;
    } else if (refusedMethod) {
        status = 405;
        response = json(status, refusal(UNKNOWN));
        response.headers.emplace_back("Allow", allowed);
    } else if (!routed) {
        status = 404;
        response = json(status, refusal(UNKNOWN));
    } else if (request.bodyTooLarge) {
        // The oversized body was read to its end, so the connection need not close here.
        status = 413;
        response = json(status, refusal(TOO_LARGE));
    } else if (isBase) {
        Reply reply;
        reply["result"] = true;
        response = json(status, reply);
    } else {
        response = answerNamed(request, name, status);
    }
    m_log.request(request.method.empty() ? "-" : request.method, logged, status, millisecondsSince(start));
    return response;
}

// The methods the resource at the path answers, or an empty text when there is none there.
std::string GameServer::allowedMethods(const std::string& path, const std::string& name) const
{
    if (isBaseTarget(path))
        return "POST";
    // Pages are tested first, so a name in both tables also allows GET and HEAD.
    if (m_setup.pages.count(name))
        return "GET, HEAD, POST";
    if (m_setup.scripts.count(name))
        return "POST";
    return {};
}

HttpResponse GameServer::answerNamed(const HttpRequest& request, const std::string& name, int& status)
{
    bool isPost = request.method == "POST";
    bool known = (isPost && m_setup.scripts.count(name)) || m_setup.pages.count(name);
    if (!known) {
        status = 404;
        return json(status, refusal(UNKNOWN));
    }
    if (isPost && isMultipart(request)) {
        status = 400;
        return json(status, refusal(UNREADABLE));
    }
    const std::string client = clientAddress(request, m_setup.config.trustedProxies);
    // For a name in both tables, POST runs the script and GET or HEAD serves the page.
    if (isPost && m_setup.scripts.count(name))
        return answerScript(name, request.body, client, status);
    // HEAD reaches the page as GET. A POST takes its fields from the body alone and ignores the
    // query.
    return answerPage(name, { isPost ? "POST" : "GET", Form::decode(isPost ? request.body : request.query) }, client, status);
}

HttpResponse GameServer::answerScript(const std::string& name, const std::string& body, const std::string& client, int& status)
{
    Form form = Form::decode(body);
    // The key is checked before a database connection is taken, so a refused app costs no store
    // work.
    if (!hasRequestKey(form, m_setup.config)) {
        status = 403;
        return json(status, refusal(BAD_KEY));
    }
    Reply reply;
    try {
        RequestContext context { m_connections.forThisThread(), m_clock, m_setup.config, m_log, client };
        reply = store::withRetries([&] { return m_setup.scripts.at(name)(form, context); });
    } catch (const Refusal& refused) {
        // A refusal is a normal answer: the status stays at the 200 set in answer(). This catch
        // must precede the one for std::exception, Refusal's base, or refusals would become 500.
        reply = refused.reply();
    } catch (const std::exception& failure) {
        // The exception's text goes to the log; the client gets only the general message.
        m_log.error(name, failure.what());
        status = 500;
        reply = refusal(FAILED);
    }
    return json(status, reply);
}

// Pages need no request key and set their own status. There is no separate catch for Refusal here,
// so one thrown by a page ends as the 500 page.
HttpResponse GameServer::answerPage(const std::string& name, const PageRequest& pageRequest, const std::string& client, int& status)
{
    Page page;
    try {
        RequestContext context { m_connections.forThisThread(), m_clock, m_setup.config, m_log, client };
        page = store::withRetries([&] { return m_setup.pages.at(name)(pageRequest, context); });
    } catch (const std::exception& failure) {
        m_log.error(name, failure.what());
        page = htmlPage(500, "Tarrowind", FAILED);
    }
    // Copied back so that answer() logs the page's own status.
    status = page.status;
    HttpResponse response;
    response.status = page.status;
    response.contentType = page.contentType;
    response.body = std::move(page.body);
    response.headers = std::move(page.headers);
    return response;
}

}
