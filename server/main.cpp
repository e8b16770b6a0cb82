// tarrowind-server: the game server, or with --print-outbox a listing of the mail it sent.

#include "BuildSettings.h"
#include "server/accounts/Outbox.h"
#include "server/http/GameServer.h"
#include "server/http/ServerOptions.h"
#include "server/store/Migrations.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace {

int printOutbox(const http::ServerOptions& options)
{
    store::Database db(options.databasePath);
    store::migrate(db);
    accounts::printOutbox(accounts::Outbox(db, "").all(), std::cout);
    return 0;
}

sigset_t stopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

int serve(const http::ServerOptions& options)
{
    std::string configPath = options.configPath.empty() ? std::string(buildsettings::BUILD_DIR) + "/tarrowind-server.conf" : options.configPath;
    http::ServerSetup setup;
    setup.config = http::loadConfig(configPath);
    setup.databasePath = options.databaseGiven || setup.config.database.empty() ? options.databasePath : setup.config.database;
    setup.threads = options.threads;

    // Every thread started from here on leaves SIGINT and SIGTERM to the waiter below.
    sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    http::GameServer server(std::move(setup));
    int port = server.bind(options.host, options.port);
    if (port < 0) {
        std::cerr << "tarrowind-server: cannot listen on " << options.host << ":" << options.port << "\n";
        return 1;
    }
    std::cout << "tarrowind-server listening on http://" << options.host << ":" << port << "/tarrowind" << std::endl;

    std::atomic<bool> finished { false };
    std::thread waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        // stop() is lost on a server not yet running, so repeat it until listen() has returned.
        while (!finished) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    bool served = server.listen();
    finished = true;
    kill(getpid(), SIGTERM);
    waiter.join();
    return served ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    std::string error;
    auto options = http::parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "tarrowind-server: " << error << "\n" << http::SERVER_USAGE << "\n";
        return 2;
    }
    try {
        return options->printOutbox ? printOutbox(*options) : serve(*options);
    } catch (const std::exception& failure) {
        std::cerr << "tarrowind-server: " << failure.what() << "\n";
        return 1;
    }
}
