/*
 * Drives many connections from one thread around epoll. Each connection goes through phases:
 * handshake (with TLS), reading, busy while a worker has its request, writing, then reading again
 * or draining before the close. pump moves a connection on until its socket would block; dispatch
 * hands a finished request to the workers, whose replies come back through deliver. Only deliver
 * and stop are meant for other threads: the queue m_done is guarded by m_mutex and an eventfd
 * wakes the loop, while the connections belong to the loop's thread and need no lock.
 */
#include "server/http/EventLoop.h"

#include "server/http/ClientAddress.h"
#include "server/http/RequestReader.h"
#include "server/http/WorkerPool.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace http {

namespace {

// Connection ids share the epoll data field with these two, so m_nextId starts at 2.
constexpr std::uint64_t LISTEN_ID = 0;
constexpr std::uint64_t WAKE_ID = 1;
constexpr int MAX_EVENTS = 256;
// Both the longest wait in epoll and the pause between sweeps, so a deadline may be noticed about
// this much late.
constexpr int TICK_MS = 50;
constexpr size_t READ_CHUNK = 16 * 1024;
// After a reply that closes the connection, what the client still sends is read and dropped
// for this long, so that closing does not reset the connection before the reply is read.
constexpr std::chrono::milliseconds LINGER { 1000 };
constexpr std::chrono::milliseconds ACCEPT_PAUSE { 100 };
constexpr const char* CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";

// The socket would block: not a failure, the next readiness event continues the work.
bool waits(IoStatus status)
{
    return status == IoStatus::WantRead || status == IoStatus::WantWrite;
}

}

struct EventLoop::Connection {
    enum class Phase { Handshake, Reading, Busy, Writing, Draining };

    // Ids count up and are not reused, so an event or reply for a closed connection finds nothing,
    // where a descriptor number could by then belong to a newcomer.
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
    // What it bounds depends on the phase; it is not looked at while Busy, so a slow worker does
    // not get the connection cut off.
    Clocked::time_point deadline;
    std::string peer;
};

EventLoop::EventLoop(const FrontSettings& settings, int listenFd, WorkerPool& workers, const CutOffListener& onCutOff)
    : m_settings(settings)
    , m_listenFd(listenFd)
    , m_workers(workers)
    , m_onCutOff(onCutOff)
    , m_epollFd(epoll_create1(EPOLL_CLOEXEC))
    , m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    epoll_event wake { EPOLLIN, { .u64 = WAKE_ID } };
    epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_wakeFd, &wake);
    watchListener(true);
}

EventLoop::~EventLoop()
{
    // The listening socket is left open here, since the other loops wait on it too.
    m_connections.clear();
    ::close(m_epollFd);
    ::close(m_wakeFd);
}

void EventLoop::stop()
{
    // Set before the wake-up, so that the loop sees it as soon as it wakes.
    m_stopping = true;
    wake();
}

void EventLoop::wake()
{
    std::uint64_t one = 1;
    // The result can be ignored: if the counter is too full to add to, the descriptor is readable
    // already and the loop wakes anyway.
    [[maybe_unused]] auto written = ::write(m_wakeFd, &one, sizeof one);
}

void EventLoop::deliver(std::uint64_t connection, HttpResponse response)
{
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        // If three replies arrive before the loop takes them, the first finds the queue empty and
        // wakes it; the other two just join the queue.
        first = m_done.empty();
        m_done.push_back({ connection, std::move(response) });
    }
    // The loop takes every reply waiting when it wakes: one wake-up is enough.
    if (first)
        wake();
}

void EventLoop::run()
{
    epoll_event events[MAX_EVENTS];
    auto nextSweep = Clocked::now();
    while (!m_stopping) {
        // A failed wait, such as one interrupted by a signal, returns -1: no events are handled,
        // but the sweep below still runs.
        int count = epoll_wait(m_epollFd, events, MAX_EVENTS, TICK_MS);
        for (int i = 0; i < count && !m_stopping; ++i) {
            std::uint64_t id = events[i].data.u64;
            if (id == LISTEN_ID) {
                accept();
            } else if (id == WAKE_ID) {
                std::uint64_t ignored;
                // The counter must be reset before the queue is emptied. In the other order, a
                // reply queued between the two steps would have its wake-up swallowed and be left
                // waiting.
                [[maybe_unused]] auto got = ::read(m_wakeFd, &ignored, sizeof ignored);
                deliverReplies();
            } else {
                onEvent(id, events[i].events);
            }
        }
        // Checked after each batch, not just on a timeout, so a loop that is kept busy still
        // enforces deadlines.
        if (Clocked::now() >= nextSweep) {
            cutOffLate();
            nextSweep = Clocked::now() + std::chrono::milliseconds(TICK_MS);
        }
    }
    m_connections.clear();
}

// Every loop waits on the one listening socket; each new connection wakes only one of them.
void EventLoop::watchListener(bool on)
{
    if (on) {
        // Level-triggered, unlike the connections: while some are still waiting to be accepted,
        // epoll reports the socket again. EPOLLEXCLUSIVE can only be given when adding, hence
        // pausing removes the socket and resuming adds it afresh.
        epoll_event listen { EPOLLIN | EPOLLEXCLUSIVE, { .u64 = LISTEN_ID } };
        epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_listenFd, &listen);
    } else {
        epoll_ctl(m_epollFd, EPOLL_CTL_DEL, m_listenFd, nullptr);
    }
}

void EventLoop::accept()
{
    for (;;) {
        sockaddr_storage address {};
        socklen_t addressSize = sizeof address;
        int fd = accept4(m_listenFd, reinterpret_cast<sockaddr*>(&address), &addressSize, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // The waiting connections keep the socket ready, so without the pause each epoll_wait
            // would return at once and the loop would spin. Other errors, among them "nothing left
            // to accept", just end this round.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: let the waiting connections be until some close.
                watchListener(false);
                m_acceptPaused = true;
                m_acceptResumes = Clocked::now() + ACCEPT_PAUSE;
            }
            return;
        }
        int on = 1;
        // Sends small replies at once instead of holding them back to join later data.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto connection = std::make_unique<Connection>();
        connection->id = m_nextId++;
        connection->peer = socketAddress(address);
        connection->stream = m_settings.tls ? m_settings.tls->accept(fd) : std::make_unique<Stream>(fd);
        if (!connection->stream)
            continue;
        connection->phase = m_settings.tls ? Connection::Phase::Handshake : Connection::Phase::Reading;
        // A handshake counts as part of a request and gets the request's time; a plain connection
        // that has sent nothing counts as idle.
        connection->deadline = Clocked::now() + (m_settings.tls ? m_settings.requestTimeout : m_settings.idleTimeout);
        // Edge-triggered: the connection is told only of new readiness, and always reads or
        // writes until the socket would block, so it never needs to change what it waits for.
        epoll_event event { EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET, { .u64 = connection->id } };
        if (epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &event) != 0)
            continue;
        // The reference survives the move, as the map takes over the pointer and not the object.
        // It must not be used after pump, which may close the connection.
        Connection& added = *connection;
        m_connections.emplace(added.id, std::move(connection));
        pump(added);
    }
}

void EventLoop::onEvent(std::uint64_t id, std::uint32_t events)
{
    // It may be gone already: replies delivered earlier in the same batch can close connections.
    auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    Connection& connection = *found->second;
    // A connection whose request is with a worker reads nothing meanwhile; a hang-up ends it.
    if (connection.phase == Connection::Phase::Busy) {
        // EPOLLRDHUP is left out on purpose: a client that has finished sending may still be
        // waiting for its reply. Input ignored here is not lost, since pump reads until the socket
        // would block once the reply is out.
        if (events & (EPOLLHUP | EPOLLERR))
            close(connection);
        return;
    }
    pump(connection);
}

// Moves the connection on as far as its socket allows; it may be closed on return.
void EventLoop::pump(Connection& connection)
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
        // Output goes before input. A write may take only part, so sent marks where the next one
        // resumes.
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
            // Output sent in the Reading phase is just the "100 Continue" line; the request is
            // still being read, so there is no reply to finish.
            if (connection.phase == Connection::Phase::Writing)
                finishReply(connection);
            continue;
        }
        switch (connection.phase) {
        case Connection::Phase::Busy:
            return;
        case Connection::Phase::Reading:
            // Bytes already held come before the socket: a pipelined request may lie here
            // complete, and no new event would announce it.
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
            // In Draining the bytes are read and dropped.
            if (connection.phase == Connection::Phase::Reading)
                connection.in.append(buffer, got.bytes);
            continue;
        }
        // A read that is Done with no bytes gets past this test and closes the connection, as a
        // failed one does.
        if (waits(got.status))
            return;
        return close(connection);
    }
}

// Feeds what was read to the request reader; true when the connection's phase changed or
// something is to be sent.
bool EventLoop::feedRequest(Connection& connection)
{
    bool started = connection.reader.hasStarted();
    size_t used = connection.reader.feed(connection.in);
    connection.in.erase(0, used);
    // Set once, when the request's first bytes are taken, and not renewed by later ones, so a
    // client sending a byte at a time gains no extra time. What feed leaves in the buffer stays
    // for the next request.
    if (!started && connection.reader.hasStarted())
        connection.deadline = Clocked::now() + m_settings.requestTimeout;
    if (connection.reader.takeContinue())
        connection.out += CONTINUE;
    if (connection.reader.isDone())
        dispatch(connection);
    return connection.phase != Connection::Phase::Reading || !connection.out.empty();
}

void EventLoop::dispatch(Connection& connection)
{
    HttpRequest request = connection.reader.take();
    request.peer = connection.peer;
    connection.headOnly = request.method == "HEAD";
    // The reply to request number keepAliveRequests is the last: with 1000, served reaches 1000
    // and the connection closes after it. A request that failed to parse closes it too.
    connection.closeAfterReply = request.failure != 0 || !request.wantsKeepAlive() || ++connection.served >= m_settings.keepAliveRequests;
    connection.phase = Connection::Phase::Busy;
    m_workers.submit(*this, connection.id, std::move(request));
}

void EventLoop::deliverReplies()
{
    std::vector<Done> done;
    {
        std::lock_guard lock(m_mutex);
        // Swapping keeps the lock short: workers can queue more replies while these are being
        // written.
        done.swap(m_done);
    }
    for (auto& reply : done) {
        auto found = m_connections.find(reply.connection);
        if (found == m_connections.end())
            continue;
        Connection& connection = *found->second;
        // Either side can ask for the close. It is settled before serialize, so that the reply's
        // text and finishReply agree on it.
        reply.response.close = reply.response.close || connection.closeAfterReply;
        connection.closeAfterReply = reply.response.close;
        connection.out += reply.response.serialize(!connection.headOnly);
        connection.phase = Connection::Phase::Writing;
        connection.deadline = Clocked::now() + m_settings.requestTimeout;
        pump(connection);
    }
}

void EventLoop::finishReply(Connection& connection)
{
    if (connection.closeAfterReply) {
        // Ends only our sending side, so the client sees the end of the reply while its remaining
        // input is still read.
        connection.stream->shutdownWrite();
        connection.in.clear();
        connection.phase = Connection::Phase::Draining;
        connection.deadline = Clocked::now() + LINGER;
    } else {
        connection.phase = Connection::Phase::Reading;
        connection.deadline = Clocked::now() + m_settings.idleTimeout;
    }
}

void EventLoop::close(Connection& connection)
{
    // Done while the stream still exists to give its descriptor. The erase destroys the
    // connection, so callers must not touch it afterwards.
    epoll_ctl(m_epollFd, EPOLL_CTL_DEL, connection.stream->fd(), nullptr);
    m_connections.erase(connection.id);
}

void EventLoop::cutOffLate()
{
    auto now = Clocked::now();
    if (m_acceptPaused && now >= m_acceptResumes) {
        m_acceptPaused = false;
        watchListener(true);
    }
    // Collected first, because close erases from the map being walked.
    std::vector<Connection*> late;
    for (auto& [id, connection] : m_connections) {
        if (connection->phase != Connection::Phase::Busy && now >= connection->deadline)
            late.push_back(connection.get());
    }
    for (Connection* connection : late) {
        // Only a handshake or a request already begun is reported; idle, writing and draining
        // connections are closed without a word.
        bool midRequest = connection->phase == Connection::Phase::Handshake
            || (connection->phase == Connection::Phase::Reading && connection->reader.hasStarted());
        if (midRequest && m_onCutOff)
            m_onCutOff();
        close(*connection);
    }
}

}
