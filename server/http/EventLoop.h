#pragma once
// One event thread of the front: it accepts connections from the shared listening socket, and
// reads and writes each of its connections (plain or TLS) without blocking. A complete request
// goes to the worker pool; the connection reads nothing more until its reply is written, so
// pipelined requests are answered in order. Reading a whole request (head and body) is bounded
// in time, and so is an idle kept-alive connection.

#include "server/http/HttpMessage.h"
#include "server/http/Stream.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace http {

class WorkerPool;

struct FrontSettings {
    int threads { 64 };        // workers
    int eventThreads { 0 };    // a few, by the machine's cores, when 0
    std::chrono::milliseconds requestTimeout { 10000 };
    std::chrono::milliseconds idleTimeout { 5000 };
    size_t keepAliveRequests { 1000 };
    std::shared_ptr<const TlsContext> tls;   // plain HTTP when absent
};

// Told on an event thread when a connection is cut off for reading a request too slowly.
using CutOffListener = std::function<void()>;

class EventLoop {
public:
    EventLoop(const FrontSettings& settings, int listenFd, WorkerPool& workers, const CutOffListener& onCutOff);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Serves until stop(), then closes its connections.
    void run();
    // Both may be called from any thread.
    void stop();
    void deliver(std::uint64_t connection, HttpResponse response);

private:
    struct Connection;
    struct Done {
        std::uint64_t connection;
        HttpResponse response;
    };
    using Clocked = std::chrono::steady_clock;

    void accept();
    void watchListener(bool on);
    void onEvent(std::uint64_t id, std::uint32_t events);
    void pump(Connection& connection);
    bool feedRequest(Connection& connection);
    void dispatch(Connection& connection);
    void finishReply(Connection& connection);
    void deliverReplies();
    void close(Connection& connection);
    void cutOffLate();
    void wake();

    const FrontSettings& m_settings;
    int m_listenFd;
    WorkerPool& m_workers;
    const CutOffListener& m_onCutOff;
    int m_epollFd { -1 };
    int m_wakeFd { -1 };
    std::atomic<bool> m_stopping { false };
    bool m_acceptPaused { false };
    Clocked::time_point m_acceptResumes;
    std::uint64_t m_nextId { 2 };
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> m_connections;

    std::mutex m_mutex;
    std::vector<Done> m_done;
};

}
