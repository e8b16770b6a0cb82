// Load driver: active clients beside many idle connections. Opens --idle connections that send
// nothing, then --clients kept-alive clients post to /tarrowind for --seconds; prints the rate,
// the median and 99th-percentile latency and the requests that failed or waited past 10 s.

#include "bench/Options.h"
#include "BuildSettings.h"
#include "server/accounts/Crypto.h"
#include "server/http/Config.h"
#include "server/http/GameServer.h"

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The defaults stand only here; parseOptions hands each one on as the value for a flag that is not
// given.
struct Options {
    int idle { 1000 };
    int clients { 32 };
    int seconds { 3 };
    int threads { 64 };
};

Options parseOptions(int argc, char** argv)
{
    Options options;
    options.idle = bench::numberOption(argc, argv, "--idle", options.idle, 0);
    options.clients = bench::numberOption(argc, argv, "--clients", options.clients);
    options.seconds = bench::numberOption(argc, argv, "--seconds", options.seconds);
    options.threads = bench::numberOption(argc, argv, "--threads", options.threads);
    return options;
}

// Returns a connected loopback socket that the caller must close, or -1 when either the socket or
// the connection cannot be made.
int idleConnection(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Latencies are in milliseconds and include those of failed requests, so there is one for each
// request counted in `answered` or `failed`.
struct Figures {
    long answered { 0 };
    long failed { 0 };
    std::vector<double> latencies;
};

// Runs one thread per client until the time is up, then merges their figures. The latencies come
// back sorted, which main relies on to read percentiles by index.
Figures drive(int port, const Options& options)
{
    std::atomic<bool> running { true };
    std::mutex mutex;
    Figures figures;
    std::vector<std::thread> clients;
    for (int i = 0; i < options.clients; ++i) {
        clients.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            // Reusing one connection keeps the cost of connecting out of most samples, and turning
            // off Nagle's algorithm keeps small writes from being held back.
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            // A connection or read that stalls for 10 s gives an empty result, which is counted as
            // failed below.
            client.set_connection_timeout(10, 0);
            client.set_read_timeout(10, 0);
            Figures mine;
            while (running) {
                auto start = std::chrono::steady_clock::now();
                auto result = client.Post("/tarrowind", "", "application/x-www-form-urlencoded");
                mine.latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                if (result && result->status == 200)
                    ++mine.answered;
                else
                    ++mine.failed;
            }
            // Each thread collects in its own `mine` and takes the lock once at the end, so
            // clients do not wait for each other while being timed.
            std::lock_guard lock(mutex);
            figures.answered += mine.answered;
            figures.failed += mine.failed;
            figures.latencies.insert(figures.latencies.end(), mine.latencies.begin(), mine.latencies.end());
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    // The flag is read between requests, so a request already under way is finished and counted
    // before its thread joins.
    running = false;
    for (auto& client : clients)
        client.join();
    std::sort(figures.latencies.begin(), figures.latencies.end());
    return figures;
}

}

int main(int argc, char** argv)
{
    Options options = parseOptions(argc, argv);
    // Client and server share this process, so an accepted connection takes two descriptors: 1000
    // idle ones need about 2000. The soft limit may be raised to the hard one without special
    // rights.
    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    auto folder = std::filesystem::temp_directory_path() / ("tarrowind-bench-" + accounts::randomHex(6));
    std::filesystem::create_directories(folder);
    // Takes the server's log so that it stays out of the printed figures. The server is given a
    // pointer to it, so it is declared first and outlives the server.
    std::ostringstream quiet;
    http::ServerSetup setup;
    setup.config = http::builtinConfig();
    setup.config.mailFolder = (folder / "mail").string();
    setup.databasePath = (folder / "bench.db").string();
    setup.log = &quiet;
    setup.threads = options.threads;
    http::GameServer server(setup);
    // Port 0 lets the system choose a free port, and the clients use the one returned.
    int port = server.bind("127.0.0.1", 0);
    std::thread serving([&] { server.listen(); });
    while (!server.isRunning())
        std::this_thread::yield();

    // Opened before the load starts and held until the figures are printed, so the idle
    // connections are there for the whole measurement.
    std::vector<int> idle;
    for (int i = 0; i < options.idle; ++i)
        idle.push_back(idleConnection(port));
    long opened = std::count_if(idle.begin(), idle.end(), [](int fd) { return fd >= 0; });

    Figures figures = drive(port, options);
    double seconds = options.seconds;
    // Takes the sample at (n - 1) * share, rounded down: of 1000 samples the median is index 499
    // and p99 index 989. With no samples it gives 0.
    auto at = [&](double share) { return figures.latencies.empty() ? 0.0 : figures.latencies[size_t(double(figures.latencies.size() - 1) * share)]; };
    std::cout << opened << " idle connections, " << options.clients << " clients, " << options.threads << " threads: "
              << long(double(figures.answered) / seconds) << " requests/s, median " << at(0.5) << " ms, p99 " << at(0.99)
              << " ms, " << figures.failed << " failed\n";

    for (int fd : idle) {
        if (fd >= 0)
            close(fd);
    }
    // Stopping lets listen return, so the thread can be joined; the folder goes last because the
    // database lies in it.
    server.stop();
    serving.join();
    std::filesystem::remove_all(folder);
    return 0;
}
