#pragma once
// The server's connections, served without a thread each: a few event threads (EventLoop) accept,
// read and write every connection, and hand each complete request to a pool of worker threads.

#include "server/http/EventLoop.h"
#include "server/http/HttpMessage.h"
#include "server/http/WorkerPool.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace http {

// Raises the soft limit of open files to the hard limit, so that thousands of connections fit.
void raiseOpenFileLimit();

class HttpFront {
public:
    using Handler = WorkerPool::Handler;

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
    FrontSettings m_settings;
    CutOffListener m_onCutOff;
    WorkerPool m_workers;
    int m_listenFd { -1 };
    std::mutex m_mutex;
    bool m_stopping { false };
    std::atomic<bool> m_running { false };
    std::vector<std::unique_ptr<EventLoop>> m_loops;
};

}
