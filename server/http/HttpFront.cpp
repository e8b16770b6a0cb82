/*
 * Owns the listening socket and runs the event loops and workers that serve it. bind() opens the
 * socket, then run() blocks its caller until stop() has ended the loops. The mutex guards the list
 * of loops and the stopping flag, which run() and stop() share across threads. The flag is not
 * reset, so a run() after stop() returns at once.
 */
#include "server/http/HttpFront.h"

#include <algorithm>
#include <csignal>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace http {

namespace {

constexpr int MOST_EVENT_THREADS = 4;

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
    // Tries each address the host resolves to until one both binds and listens. The socket is
    // non-blocking because several event threads share it.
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

int eventThreadsFor(const FrontSettings& settings)
{
    if (settings.eventThreads > 0)
        return settings.eventThreads;
    // A quarter of the hardware threads, within 1 to 4: 8 gives 2, 32 gives 4, and an unknown
    // count, reported as 0, gives 1.
    return std::clamp(int(std::thread::hardware_concurrency()) / 4, 1, MOST_EVENT_THREADS);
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

HttpFront::HttpFront(FrontSettings settings, Handler handler, CutOffListener onCutOff)
    : m_settings(std::move(settings))
    , m_onCutOff(std::move(onCutOff))
    , m_workers(std::move(handler))
{
    // A peer that closes early must end its connection, not the process.
    std::signal(SIGPIPE, SIG_IGN);
}

HttpFront::~HttpFront()
{
    stop();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

int HttpFront::bind(const std::string& host, int port)
{
    // Binding again replaces the earlier socket.
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    m_listenFd = listeningSocket(host, port);
    return m_listenFd < 0 ? -1 : boundPort(m_listenFd);
}

void HttpFront::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    for (auto& loop : m_loops)
        loop->stop();
}

bool HttpFront::run()
{
    if (m_listenFd < 0)
        return false;
    raiseOpenFileLimit();
    {
        // Checking the flag and creating the loops under one lock means a concurrent stop() is
        // either seen here or finds every loop to stop.
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return true;
        for (int i = 0; i < eventThreadsFor(m_settings); ++i)
            m_loops.push_back(std::make_unique<EventLoop>(m_settings, m_listenFd, m_workers, m_onCutOff));
    }
    m_workers.start(m_settings.threads);
    std::vector<std::thread> others;
    // Loop 0 runs on the calling thread, so only the others need threads of their own.
    for (size_t i = 1; i < m_loops.size(); ++i)
        others.emplace_back([loop = m_loops[i].get()] { loop->run(); });
    m_running = true;
    m_loops[0]->run();
    for (auto& thread : others)
        thread.join();
    // No reply can reach a loop once the workers have stopped.
    m_workers.stop();
    {
        // stop() may be walking this list from another thread, so it is cleared under the lock.
        std::lock_guard lock(m_mutex);
        m_loops.clear();
    }
    m_running = false;
    return true;
}

}
