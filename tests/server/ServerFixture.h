#pragma once
// The real game server for tests: in this process on a free loopback port (TestServer), or as
// the built tarrowind-server program (ServerProcess), each with a temporary database, mail
// folder and config that uses few PBKDF2 iterations.

#include "server/accounts/Outbox.h"
#include "server/http/Clock.h"
#include "server/http/GameServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace servertest {

// Form fields in the order they are sent; values are raw and encoded once when sent.
using Fields = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
    int status { 0 };   // 0 when no answer came
    std::string contentType;
    std::string body;

    // The body as JSON; a discarded value when it is not JSON.
    nlohmann::json json() const;
};

// Someone logged in: what postAs needs, and what the account was made with.
struct Login {
    std::string playerID;
    std::string session;
    std::string email;
    std::string digest;
};

std::string encodeValue(const std::string& value);
std::string formBody(const Fields& fields);
std::string newPlayerID();

// A folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The database of a test server: a SQLite file in the folder or, when the environment variable
// TARROWIND_TEST_POSTGRES names a PostgreSQL cluster (pg_cluster.sh start prints the name), a new
// database of that cluster, dropped at the end.
class TestDatabase {
public:
    explicit TestDatabase(const std::filesystem::path& folder);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // What --db and ServerSetup::databasePath take.
    const std::string& location() const { return m_location; }
    static bool onPostgres();

private:
    std::string m_location;
    std::string m_postgresName;
};

// The config written for a test server, with the build's key and salt.
http::Config testConfig(const std::filesystem::path& folder);
void writeConfigFile(const http::Config& config, const std::filesystem::path& file);

// Speaks the protocol to a server on 127.0.0.1; used by both kinds of server below.
class ServerClient {
public:
    ServerClient(int port, http::Config config);

    int port() const { return m_port; }
    const http::Config& config() const { return m_config; }

    // POST /tarrowind/<script>; `key` and `version` are added unless the fields hold them.
    nlohmann::json post(const std::string& script, Fields fields) const;
    // The same as the session's player: `session` is added.
    nlohmann::json postAs(const Login& who, const std::string& script, Fields fields) const;
    HttpReply postBody(const std::string& path, const std::string& body,
        const std::string& contentType = "application/x-www-form-urlencoded") const;
    HttpReply get(const std::string& pathAndQuery) const;

    // Speaks HTTPS from now on, trusting only the authority in the PEM file.
    void useTls(const std::string& authorityFile) { m_authorityFile = authorityFile; }

    // The digest the app sends for a typed password.
    std::string digest(const std::string& password) const;
    // A guest as the app makes one; its secret goes in `password`.
    Login createGuest(const std::string& secret = "") const;
    // Sends the account creation only; the reply as it came.
    nlohmann::json requestAccount(const std::string& playerID, const std::string& email, const std::string& password,
        const std::string& alias = "Player", const std::string& location = "Somewhere", const std::string& avatar = "5") const;
    nlohmann::json logIn(const std::string& email, const std::string& password) const;

protected:
    ServerClient() = default;
    void connect(int port, http::Config config);

private:
    HttpReply exchange(const std::string& method, const std::string& path, const std::string& body, const std::string& contentType) const;

    int m_port { 0 };
    http::Config m_config;
    std::string m_authorityFile;
};

class TestServer : public ServerClient {
public:
    // adjust may change the setup before the server starts (add scripts, change the config).
    explicit TestServer(const std::function<void(http::ServerSetup&)>& adjust = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    http::ManualClock& clock() { return *m_clock; }
    const std::filesystem::path& folder() const { return m_folder->path(); }
    std::string databasePath() const;

    // Makes an account, follows its mailed link and logs in.
    Login createAccount(const std::string& email, const std::string& password = "secret", const std::string& alias = "Player");
    // Follows the finishing link in the newest mail to the address; the page's status.
    int followLink(const std::string& email);
    std::vector<accounts::Mail> outbox() const;
    // The request log so far; read it only between requests.
    std::string log() const { return m_log->str(); }

private:
    std::unique_ptr<TemporaryFolder> m_folder { std::make_unique<TemporaryFolder>() };
    std::unique_ptr<TestDatabase> m_database { std::make_unique<TestDatabase>(m_folder->path()) };
    std::unique_ptr<http::ManualClock> m_clock { std::make_unique<http::ManualClock>() };
    std::unique_ptr<std::ostringstream> m_log { std::make_unique<std::ostringstream>() };
    std::unique_ptr<http::GameServer> m_server;
    std::thread m_thread;
};

// The built tarrowind-server program, started on a free port; killing it keeps its folder and
// its database (the SQLite file in the folder unless another is given).
class ServerProcess {
public:
    explicit ServerProcess(const std::filesystem::path& folder, const std::string& database = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const ServerClient& client() const { return *m_client; }
    // Sends the signal and waits for the program to end; its exit status.
    int stop(int signal);

private:
    pid_t m_pid { -1 };
    std::unique_ptr<ServerClient> m_client;
};

// The finishing link's token in a mail's text, or an empty text.
std::string linkToken(const std::string& mailBody);

class ServerTest : public ::testing::Test {
protected:
    TestServer m_server;
};

}
