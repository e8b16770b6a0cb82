#pragma once
// The server's connections, served without a thread each: one event thread accepts, reads and
// writes every connection (plain or TLS), and hands each complete request to a pool of worker
// threads. A connection has one request in hand at a time, so pipelined requests are answered
// in order. Reading a whole request (head and body) is bounded in time, and so is an idle
// kept-alive connection.

#include "server/http/HttpMessage.h"
#include "server/http/Stream.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace http {

struct FrontSettings {
    int threads { 64 };
    std::chrono::milliseconds requestTimeout { 10000 };
    std::chrono::milliseconds idleTimeout { 5000 };
    size_t keepAliveRequests { 1000 };
    std::shared_ptr<const TlsContext> tls;   // plain HTTP when absent
};

// Raises the soft limit of open files to the hard limit, so that thousands of connections fit.
void raiseOpenFileLimit();

class HttpFront {
public:
    // Runs on a worker thread; a request with `failure` set is answered too (the connection
    // closes after it). A handler that throws is answered with a bare 500.
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    // Told on the event thread when a connection is cut off for reading a request too slowly.
    using CutOffListener = std::function<void()>;

    HttpFront(FrontSettings settings, Handler handler, CutOffListener onCutOff = {});
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Port 0 takes a free port. Returns the port bound, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); false when nothing is bound.
    bool run();
    // May be called from any thread, also before run(), which then returns at once.
    void stop();
    bool isRunning() const { return m_running; }

private:
    struct Connection;
    struct Job {
        std::uint64_t connection;
        HttpRequest request;
    };
    struct Done {
        std::uint64_t connection;
        HttpResponse response;
    };
    using Clocked = std::chrono::steady_clock;

    void serveEvents();
    void accept();
    void onEvent(std::uint64_t id, std::uint32_t events);
    void pump(Connection& connection);
    bool feedRequest(Connection& connection);
    void dispatch(Connection& connection);
    void finishReply(Connection& connection);
    void deliverReplies();
    void close(Connection& connection);
    void cutOffLate();
    void workerLoop();
    void stopWorkers();

    FrontSettings m_settings;
    Handler m_handler;
    CutOffListener m_onCutOff;
    int m_listenFd { -1 };
    int m_epollFd { -1 };
    int m_wakeFd { -1 };
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_running { false };
    bool m_acceptPaused { false };
    Clocked::time_point m_acceptResumes;
    std::uint64_t m_nextId { 2 };
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> m_connections;

    std::mutex m_mutex;
    std::condition_variable m_jobsReady;
    std::deque<Job> m_jobs;
    std::vector<Done> m_done;
    bool m_workersStop { false };
    std::vector<std::thread> m_workers;
};

}
