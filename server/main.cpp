// tarrowind-server: the game server, or with --print-outbox a listing of the mail it sent.

#include "server/accounts/MailSender.h"
#include "server/Scripts.h"
#include "server/accounts/Outbox.h"
#include "server/http/GameServer.h"
#include "server/http/ServerOptions.h"
#include "server/store/Migrations.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <iostream>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {

// SIGINT and SIGTERM, waited for on a thread of their own from the start on. Before a server is
// handed over (while the database is reached and its schema brought up to date) a signal ends the
// process as it would have by default; after, it stops the server, which ends its requests in flight.
class StopSignals {
public:
    // How long requests in flight may take to end once the stop signal came.
    static constexpr std::chrono::seconds STOP_GRACE { 10 };

    StopSignals()
    {
        sigemptyset(&m_signals);
        sigaddset(&m_signals, SIGINT);
        sigaddset(&m_signals, SIGTERM);
        // Every thread started from here on leaves the signals to the waiter.
        pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
        m_waiter = std::thread([this] { wait(); });
    }

    ~StopSignals()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
            m_server = nullptr;
        }
        kill(getpid(), SIGTERM);   // wakes a waiter still waiting; the signal stays blocked
        m_waiter.join();
    }

    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    void handOver(http::GameServer& server)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_server = &server;
    }

    // The server has stopped serving and is about to go.
    void takeBack()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_server = nullptr;
        m_finished = true;
    }

private:
    void wait()
    {
        int signalNumber = 0;
        sigwait(&m_signals, &signalNumber);
        const auto received = std::chrono::steady_clock::now();
        while (true) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_finished)
                    return;
                if (!m_server) {
                    signal(signalNumber, SIG_DFL);
                    pthread_sigmask(SIG_UNBLOCK, &m_signals, nullptr);
                    raise(signalNumber);
                    return;
                }
                if (std::chrono::steady_clock::now() - received > STOP_GRACE) {
                    // A request waiting on a database that never answers (or a lock nobody lets go)
                    // would hold the process for ever; what was acknowledged is stored already.
                    std::cerr << "tarrowind-server: requests still running " << STOP_GRACE.count()
                              << " seconds after the stop signal; ending without their answers" << std::endl;
                    std::cout.flush();
                    std::_Exit(1);
                }
                // stop() is lost on a server not yet running, so repeat it until listen() has returned.
                m_server->stop();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    sigset_t m_signals;
    std::mutex m_mutex;
    http::GameServer* m_server { nullptr };
    bool m_finished { false };
    std::thread m_waiter;
};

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

// --db wins over the config's "database", which wins over the built-in location.
std::string databaseLocation(const http::ServerOptions& options, const http::Config& config)
{
    return options.databaseGiven || config.database.empty() ? options.databasePath : config.database;
}

// Lists the mail of the database the server would use; one that is not there is not made for it.
int printOutbox(const http::ServerOptions& options)
{
    // The config is read only when it may name the database.
    const std::string location = options.databaseGiven ? options.databasePath : databaseLocation(options, http::loadConfig(configSource(options)));
    if (!store::isPostgresLocation(location) && !std::filesystem::exists(std::string(store::sqlitePath(location)))) {
        std::cerr << "tarrowind-server: no database file " << store::sqlitePath(location) << "\n";
        return 1;
    }
    store::Database db(location);
    store::migrate(db);
    accounts::printOutbox(accounts::Outbox(db, "").all(), std::cout);
    return 0;
}

int serve(const http::ServerOptions& options)
{
    StopSignals stopSignals;
    http::ConfigSource source = configSource(options);
    http::ServerSetup setup;
    setup.config = http::loadConfig(source);
    setup.databasePath = databaseLocation(options, setup.config);
    setup.threads = options.threads;
    setup.tlsCertificate = setup.config.tlsCertificate;
    setup.tlsKey = setup.config.tlsKey;
    server::addAllScripts(setup.scripts, setup.pages);
    const char* scheme = setup.tlsCertificate.empty() ? "http" : "https";
    http::Config config = setup.config;
    std::string databasePath = setup.databasePath;
    accounts::prepareMailFolder(config.mailFolder);

    http::GameServer server(std::move(setup));
    int port = server.bind(options.host, options.port);
    if (port < 0) {
        std::cerr << "tarrowind-server: cannot listen on " << http::urlAuthority(options.host, options.port) << "\n";
        return 1;
    }
    std::cout << "tarrowind-server listening on " << scheme << "://" << http::urlAuthority(options.host, port) << "/tarrowind; database "
              << store::printableLocation(databasePath) << "; config " << describeConfig(source) << "; mail " << describeMail(config)
              << std::endl;

    std::unique_ptr<accounts::MailSender> mailSender;
    if (config.smtp.isSet()) {
        mailSender = std::make_unique<accounts::MailSender>(databasePath, config,
            [] { return std::int64_t(std::time(nullptr)); }, std::cout);
        mailSender->start();
    }

    stopSignals.handOver(server);
    bool served = server.listen();
    stopSignals.takeBack();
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
