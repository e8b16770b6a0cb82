#include "server/http/HttpFront.h"

#include "server/http/RequestReader.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace http {

namespace {

constexpr std::uint64_t LISTEN_ID = 0;
constexpr std::uint64_t WAKE_ID = 1;
constexpr int MAX_EVENTS = 256;
constexpr int TICK_MS = 50;
constexpr size_t READ_CHUNK = 16 * 1024;
// After a reply that closes the connection, what the client still sends is read and dropped
// for this long, so that closing does not reset the connection before the reply is read.
constexpr std::chrono::milliseconds LINGER { 1000 };
constexpr std::chrono::milliseconds ACCEPT_PAUSE { 100 };
constexpr const char* CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";

bool waits(IoStatus status)
{
    return status == IoStatus::WantRead || status == IoStatus::WantWrite;
}

int listeningSocket(const std::string& host, int port)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* address = found; address && fd < 0; address = address->ai_next) {
        fd = socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0)
            continue;
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, address->ai_addr, address->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

int boundPort(int fd)
{
    sockaddr_storage address {};
    socklen_t size = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return -1;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

}

void raiseOpenFileLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

struct HttpFront::Connection {
    enum class Phase { Handshake, Reading, Busy, Writing, Draining };

    std::uint64_t id;
    std::unique_ptr<Stream> stream;
    Phase phase { Phase::Reading };
    RequestReader reader;
    std::string in;    // read, not yet fed to the reader
    std::string out;   // to send, from `sent` on
    size_t sent { 0 };
    bool closeAfterReply { false };
    bool headOnly { false };
    size_t served { 0 };
    Clocked::time_point deadline;
};

HttpFront::HttpFront(FrontSettings settings, Handler handler, CutOffListener onCutOff)
    : m_settings(std::move(settings))
    , m_handler(std::move(handler))
    , m_onCutOff(std::move(onCutOff))
{
    // A peer that closes early must end its connection, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

HttpFront::~HttpFront()
{
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    ::close(m_wakeFd);
}

int HttpFront::bind(const std::string& host, int port)
{
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    m_listenFd = listeningSocket(host, port);
    return m_listenFd < 0 ? -1 : boundPort(m_listenFd);
}

void HttpFront::stop()
{
    m_stopping = true;
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_wakeFd, &one, sizeof one);
}

bool HttpFront::run()
{
    if (m_listenFd < 0)
        return false;
    raiseOpenFileLimit();
    m_epollFd = epoll_create1(EPOLL_CLOEXEC);
    epoll_event listen { EPOLLIN, { .u64 = LISTEN_ID } };
    epoll_event wake { EPOLLIN, { .u64 = WAKE_ID } };
    epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_listenFd, &listen);
    epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_wakeFd, &wake);
    m_workersStop = false;
    for (int i = 0; i < std::max(1, m_settings.threads); ++i)
        m_workers.emplace_back([this] { workerLoop(); });
    m_running = true;
    serveEvents();
    m_connections.clear();
    stopWorkers();
    ::close(m_epollFd);
    m_epollFd = -1;
    m_running = false;
    return true;
}

void HttpFront::serveEvents()
{
    epoll_event events[MAX_EVENTS];
    auto nextSweep = Clocked::now();
    while (!m_stopping) {
        int count = epoll_wait(m_epollFd, events, MAX_EVENTS, TICK_MS);
        for (int i = 0; i < count && !m_stopping; ++i) {
            std::uint64_t id = events[i].data.u64;
            if (id == LISTEN_ID) {
                accept();
            } else if (id == WAKE_ID) {
                std::uint64_t ignored;
                [[maybe_unused]] auto got = ::read(m_wakeFd, &ignored, sizeof ignored);
                deliverReplies();
            } else {
                onEvent(id, events[i].events);
            }
        }
        if (Clocked::now() >= nextSweep) {
            cutOffLate();
            nextSweep = Clocked::now() + std::chrono::milliseconds(TICK_MS);
        }
    }
}

void HttpFront::accept()
{
    for (;;) {
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: let the waiting connections be until some close.
                epoll_event none { 0, { .u64 = LISTEN_ID } };
                epoll_ctl(m_epollFd, EPOLL_CTL_MOD, m_listenFd, &none);
                m_acceptPaused = true;
                m_acceptResumes = Clocked::now() + ACCEPT_PAUSE;
            }
            return;
        }
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto connection = std::make_unique<Connection>();
        connection->id = m_nextId++;
        connection->stream = m_settings.tls ? m_settings.tls->accept(fd) : std::make_unique<Stream>(fd);
        if (!connection->stream)
            continue;
        connection->phase = m_settings.tls ? Connection::Phase::Handshake : Connection::Phase::Reading;
        connection->deadline = Clocked::now() + (m_settings.tls ? m_settings.requestTimeout : m_settings.idleTimeout);
        // Edge-triggered: the connection is told only of new readiness, and always reads or
        // writes until the socket would block, so it never needs to change what it waits for.
        epoll_event event { EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET, { .u64 = connection->id } };
        if (epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &event) != 0)
            continue;
        Connection& added = *connection;
        m_connections.emplace(added.id, std::move(connection));
        pump(added);
    }
}

void HttpFront::onEvent(std::uint64_t id, std::uint32_t events)
{
    auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    Connection& connection = *found->second;
    // A connection whose request is with a worker reads nothing meanwhile; a hang-up ends it.
    if (connection.phase == Connection::Phase::Busy) {
        if (events & (EPOLLHUP | EPOLLERR))
            close(connection);
        return;
    }
    pump(connection);
}

// Moves the connection on as far as its socket allows; it may be closed on return.
void HttpFront::pump(Connection& connection)
{
    char buffer[READ_CHUNK];
    for (;;) {
        if (connection.phase == Connection::Phase::Handshake) {
            IoStatus status = connection.stream->handshake();
            if (status == IoStatus::Done) {
                connection.phase = Connection::Phase::Reading;
                connection.deadline = Clocked::now() + m_settings.idleTimeout;
                continue;
            }
            if (waits(status))
                return;
            return close(connection);
        }
        if (connection.sent < connection.out.size()) {
            IoResult written = connection.stream->write(connection.out.data() + connection.sent, connection.out.size() - connection.sent);
            if (written.status == IoStatus::Done) {
                connection.sent += written.bytes;
                continue;
            }
            if (waits(written.status))
                return;
            return close(connection);
        }
        if (!connection.out.empty()) {
            connection.out.clear();
            connection.sent = 0;
            if (connection.phase == Connection::Phase::Writing)
                finishReply(connection);
            continue;
        }
        switch (connection.phase) {
        case Connection::Phase::Busy:
            return;
        case Connection::Phase::Reading:
            if (!connection.in.empty() && feedRequest(connection))
                continue;
            break;
        case Connection::Phase::Draining:
            break;
        default:
            return;
        }
        IoResult got = connection.stream->read(buffer, sizeof buffer);
        if (got.status == IoStatus::Done && got.bytes > 0) {
            if (connection.phase == Connection::Phase::Reading)
                connection.in.append(buffer, got.bytes);
            continue;
        }
        if (waits(got.status))
            return;
        return close(connection);
    }
}

// Feeds what was read to the request reader; true when the connection's phase changed or
// something is to be sent.
bool HttpFront::feedRequest(Connection& connection)
{
    bool started = connection.reader.hasStarted();
    size_t used = connection.reader.feed(connection.in);
    connection.in.erase(0, used);
    if (!started && connection.reader.hasStarted())
        connection.deadline = Clocked::now() + m_settings.requestTimeout;
    if (connection.reader.takeContinue())
        connection.out += CONTINUE;
    if (connection.reader.isDone())
        dispatch(connection);
    return connection.phase != Connection::Phase::Reading || !connection.out.empty();
}

void HttpFront::dispatch(Connection& connection)
{
    HttpRequest request = connection.reader.take();
    connection.headOnly = request.method == "HEAD";
    connection.closeAfterReply = request.failure != 0 || !request.wantsKeepAlive() || ++connection.served >= m_settings.keepAliveRequests;
    connection.phase = Connection::Phase::Busy;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({ connection.id, std::move(request) });
    }
    m_jobsReady.notify_one();
}

void HttpFront::deliverReplies()
{
    std::vector<Done> done;
    {
        std::lock_guard lock(m_mutex);
        done.swap(m_done);
    }
    for (auto& reply : done) {
        auto found = m_connections.find(reply.connection);
        if (found == m_connections.end())
            continue;
        Connection& connection = *found->second;
        reply.response.close = reply.response.close || connection.closeAfterReply;
        connection.closeAfterReply = reply.response.close;
        connection.out += reply.response.serialize(!connection.headOnly);
        connection.phase = Connection::Phase::Writing;
        connection.deadline = Clocked::now() + m_settings.requestTimeout;
        pump(connection);
    }
}

void HttpFront::finishReply(Connection& connection)
{
    if (connection.closeAfterReply) {
        connection.stream->shutdownWrite();
        connection.in.clear();
        connection.phase = Connection::Phase::Draining;
        connection.deadline = Clocked::now() + LINGER;
    } else {
        connection.phase = Connection::Phase::Reading;
        connection.deadline = Clocked::now() + m_settings.idleTimeout;
    }
}

void HttpFront::close(Connection& connection)
{
    epoll_ctl(m_epollFd, EPOLL_CTL_DEL, connection.stream->fd(), nullptr);
    m_connections.erase(connection.id);
}

void HttpFront::cutOffLate()
{
    auto now = Clocked::now();
    if (m_acceptPaused && now >= m_acceptResumes) {
        m_acceptPaused = false;
        epoll_event listen { EPOLLIN, { .u64 = LISTEN_ID } };
        epoll_ctl(m_epollFd, EPOLL_CTL_MOD, m_listenFd, &listen);
    }
    std::vector<Connection*> late;
    for (auto& [id, connection] : m_connections) {
        if (connection->phase != Connection::Phase::Busy && now >= connection->deadline)
            late.push_back(connection.get());
    }
    for (Connection* connection : late) {
        bool midRequest = connection->phase == Connection::Phase::Handshake
            || (connection->phase == Connection::Phase::Reading && connection->reader.hasStarted());
        if (midRequest && m_onCutOff)
            m_onCutOff();
        close(*connection);
    }
}

void HttpFront::workerLoop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_jobsReady.wait(lock, [this] { return m_workersStop || !m_jobs.empty(); });
            if (m_workersStop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        HttpResponse response;
        try {
            response = m_handler(job.request);
        } catch (...) {
            response = HttpResponse();
            response.status = 500;
            response.close = true;
        }
        bool first = false;
        {
            std::lock_guard lock(m_mutex);
            first = m_done.empty();
            m_done.push_back({ job.connection, std::move(response) });
        }
        // The event thread takes every reply waiting when it wakes: one wake-up is enough.
        if (first) {
            std::uint64_t one = 1;
            [[maybe_unused]] auto written = ::write(m_wakeFd, &one, sizeof one);
        }
    }
}

void HttpFront::stopWorkers()
{
    {
        std::lock_guard lock(m_mutex);
        m_workersStop = true;
        m_jobs.clear();
    }
    m_jobsReady.notify_all();
    for (auto& worker : m_workers)
        worker.join();
    m_workers.clear();
    m_done.clear();
}

}
