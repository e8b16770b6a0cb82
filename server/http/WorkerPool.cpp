/*
 * Runs request handlers on a fixed set of threads, away from the event loops. submit() queues a
 * request with its loop and connection number, a worker calls the handler, and the response goes
 * back through that loop's deliver(). A loop must therefore outlive its jobs.
 */
#include "server/http/WorkerPool.h"

#include "server/http/EventLoop.h"

namespace http {

void WorkerPool::start(int threads)
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
    }
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { work(); });
}

void WorkerPool::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Waiting jobs are dropped without a response; those already running finish and deliver
        // before join() returns.
        m_jobs.clear();
    }
    m_ready.notify_all();
    for (auto& thread : m_threads)
        thread.join();
    m_threads.clear();
}

void WorkerPool::submit(EventLoop& loop, std::uint64_t connection, HttpRequest request)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({ &loop, connection, std::move(request) });
    }
    m_ready.notify_one();
}

void WorkerPool::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
            // Moved out under the lock, so the handler runs without it and other workers can go
            // on.
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        HttpResponse response;
        try {
            response = m_handler(job.request);
        } catch (...) {
            // An exception leaving the thread would end the process, so it becomes a fresh 500
            // that closes the connection.
            response = HttpResponse();
            response.status = 500;
            response.close = true;
        }
        job.loop->deliver(job.connection, std::move(response));
    }
}

}
