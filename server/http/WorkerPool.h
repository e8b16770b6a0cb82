#pragma once
// The threads that run requests for the front's event loops. Each keeps its thread for as long as
// the pool runs, so a handler may hold per-thread resources (a store connection).

#include "server/http/HttpMessage.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace http {

class EventLoop;

class WorkerPool {
public:
    // A request with `failure` set is answered too. A handler that throws is answered with a bare 500.
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit WorkerPool(Handler handler) : m_handler(std::move(handler)) { }
    ~WorkerPool() { stop(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void start(int threads);
    // Drops the requests not yet taken and waits for those being run.
    void stop();
    // The reply goes back to the loop, for the connection.
    void submit(EventLoop& loop, std::uint64_t connection, HttpRequest request);

private:
    struct Job {
        EventLoop* loop;
        std::uint64_t connection;
        HttpRequest request;
    };

    void work();

    Handler m_handler;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Job> m_jobs;
    bool m_stopping { false };
    std::vector<std::thread> m_threads;
};

}
