// tarrowind-server: the game server, or with --print-outbox a listing of the mail it sent.

#include "server/accounts/MailSender.h"
#include "server/Scripts.h"
#include "server/accounts/Outbox.h"
#include "server/http/GameServer.h"
#include "server/http/ServerOptions.h"
#include "server/store/Migrations.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <iostream>
#include <memory>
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

http::ConfigSource configSource(const http::ServerOptions& options)
{
    const char* variable = std::getenv(http::CONFIG_VARIABLE);
    return http::findConfig(options.configPath, variable ? std::optional<std::string>(variable) : std::nullopt,
        [](const std::string& path) { return std::filesystem::exists(path); });
}

std::string describeConfig(const http::ConfigSource& source)
{
    if (source.path.empty())
        return source.origin;
    return source.path == source.origin ? source.path : source.path + " (from " + source.origin + ")";
}

std::string describeMail(const http::Config& config)
{
    if (config.smtp.isSet())
        return "sent through " + config.smtp.url + ", kept in " + config.mailFolder;
    return "kept in " + config.mailFolder + " (no relay set)";
}

// The built-in settings keep the database under the current folder, which may not have var/ yet.
void makeDatabaseFolder(const std::string& databasePath)
{
    if (databasePath.find("://") != std::string::npos)
        return;
    std::filesystem::path folder = std::filesystem::path(databasePath).parent_path();
    if (folder.empty() || std::filesystem::exists(folder))
        return;
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

int serve(const http::ServerOptions& options)
{
    http::ConfigSource source = configSource(options);
    http::ServerSetup setup;
    setup.config = http::loadConfig(source);
    setup.databasePath = options.databaseGiven || setup.config.database.empty() ? options.databasePath : setup.config.database;
    setup.threads = options.threads;
    setup.tlsCertificate = setup.config.tlsCertificate;
    setup.tlsKey = setup.config.tlsKey;
    server::addAllScripts(setup.scripts, setup.pages);
    const char* scheme = setup.tlsCertificate.empty() ? "http" : "https";
    http::Config config = setup.config;
    std::string databasePath = setup.databasePath;
    makeDatabaseFolder(databasePath);
    accounts::prepareMailFolder(config.mailFolder);

    // Every thread started from here on leaves SIGINT and SIGTERM to the waiter below.
    sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    http::GameServer server(std::move(setup));
    int port = server.bind(options.host, options.port);
    if (port < 0) {
        std::cerr << "tarrowind-server: cannot listen on " << options.host << ":" << options.port << "\n";
        return 1;
    }
    std::cout << "tarrowind-server listening on " << scheme << "://" << options.host << ":" << port << "/tarrowind; database "
              << store::printableLocation(databasePath) << "; config " << describeConfig(source) << "; mail " << describeMail(config)
              << std::endl;

    std::unique_ptr<accounts::MailSender> mailSender;
    if (config.smtp.isSet()) {
        mailSender = std::make_unique<accounts::MailSender>(databasePath, config,
            [] { return std::int64_t(std::time(nullptr)); }, std::cout);
        mailSender->start();
    }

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
        std::cerr << "tarrowind-server: " << error << "\nusage: tarrowind-server [OPTION]...  (tarrowind-server --help lists them)\n";
        return 2;
    }
    if (options->showHelp || options->showVersion) {
        std::cout << (options->showHelp ? http::serverHelp() : http::serverVersion());
        return 0;
    }
    try {
        return options->printOutbox ? printOutbox(*options) : serve(*options);
    } catch (const std::exception& failure) {
        std::cerr << "tarrowind-server: " << failure.what() << "\n";
        return 1;
    }
}
