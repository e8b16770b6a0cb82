#include "tests/server/ServerFixture.h"

#include "tests/server/RawHttp.h"

#include "BuildSettings.h"
#include "server/Scripts.h"
#include "server/accounts/Crypto.h"
#include "server/store/Database.h"

#include <httplib.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace servertest {

namespace {

// Kept tiny so that hashing passwords costs the tests almost no time; the default the parser gives
// a real config is 100000.
constexpr int TEST_ITERATIONS = 2;
constexpr int TEST_THREADS = 8;

// Each request gets a client of its own, so the const methods of ServerClient share no connection
// state.
std::unique_ptr<httplib::Client> clientFor(int port)
{
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_read_timeout(30, 0);
    client->set_tcp_nodelay(true); // as the app's libcurl does; otherwise each body waits for a delayed ACK
    return client;
}

// A request that got no answer at all becomes an empty reply instead of an exception.
HttpReply replyOf(const httplib::Result& result)
{
    if (!result)
        return {};
    return { result->status, result->get_header_value("Content-Type"), result->body };
}

bool hasField(const Fields& fields, const std::string& name)
{
    for (const auto& field : fields) {
        if (field.first == name)
            return true;
    }
    return false;
}

constexpr const char* POSTGRES_VARIABLE = "TARROWIND_TEST_POSTGRES";

// Unset and empty both mean that no cluster is given, and the callers then use SQLite.
std::string postgresCluster()
{
    const char* cluster = std::getenv(POSTGRES_VARIABLE);
    return cluster ? cluster : "";
}

// The cluster's location names its database "postgres"; another database of the same cluster.
std::string postgresDatabase(const std::string& cluster, const std::string& name)
{
    const std::string admin = "/postgres?";
    const std::size_t at = cluster.find(admin);
    if (at == std::string::npos)
        throw std::runtime_error(std::string(POSTGRES_VARIABLE) + " must name the cluster's database postgres");
    return cluster.substr(0, at) + "/" + name + "?" + cluster.substr(at + admin.size());
}

std::string buildDir()
{
    const char* dir = std::getenv("TARROWIND_BUILD_DIR");
    return dir ? dir : buildsettings::BUILD_DIR;
}

// Waits for the program's first line, which names the port it took.
int portFromLog(const std::filesystem::path& file, pid_t pid)
{
    // The slash after the digits is needed: a line caught half written, with the port cut short,
    // does not match and is read again on the next pass.
    static const std::regex LISTENING("listening on http://127\\.0\\.0\\.1:([0-9]+)/");
    // 6000 passes of 10 ms give the server about a minute. The file is opened anew each time, and
    // only its first line counts.
    for (int attempt = 0; attempt < 6000; ++attempt) {
        std::ifstream in(file);
        std::string line;
        std::smatch match;
        if (std::getline(in, line) && std::regex_search(line, match, LISTENING))
            return std::stoi(match[1]);
        // WNOHANG returns at once with 0 while the child runs. A child that has ended is collected
        // here and reported straight away, without waiting out the minute.
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            throw std::runtime_error("tarrowind-server ended before it listened");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("tarrowind-server did not start listening");
}

}

// Parsing with exceptions off turns a body that is not JSON, the empty one of a failed request
// included, into a discarded value that a test can check for.
nlohmann::json HttpReply::json() const
{
    return nlohmann::json::parse(body, nullptr, false);
}

// Letters and digits stay, a space becomes "+", and everything else is written as two hex digits:
// "a b@c" gives "a+b%40c". The bytes are read as unsigned because a negative char would break both
// isalnum and the shift.
std::string encodeValue(const std::string& value)
{
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : value) {
        // The limit keeps bytes of UTF-8 text escaped even in a locale where isalnum accepts some
        // of them as letters.
        if (std::isalnum(c) && c < 0x80) {
            encoded += char(c);
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += DIGITS[c >> 4];
            encoded += DIGITS[c & 15];
        }
    }
    return encoded;
}

// Only values are encoded, so names must be plain words. Fields keep their order, and a name given
// twice is sent twice.
std::string formBody(const Fields& fields)
{
    std::string body;
    for (const auto& [name, value] : fields)
        body += (body.empty() ? "" : "&") + name + "=" + encodeValue(value);
    return body;
}

std::string newPlayerID()
{
    return accounts::randomHex(16);
}

// Returns an empty string when the mail holds no finishing link, which followLink uses to pass
// over other mails.
std::string linkToken(const std::string& mailBody)
{
    static const std::regex TOKEN("confirm\\.php\\?token=([0-9a-f]{64})");
    std::smatch match;
    return std::regex_search(mailBody, match, TOKEN) ? match[1].str() : std::string();
}

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp writes the chosen name over the X's, so it needs a buffer it may change, and the
    // string holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "tarrowind-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // The overload with an error code does not throw, which a destructor must not do; a folder
    // that cannot be removed is left behind.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

TestDatabase::TestDatabase(const std::filesystem::path& folder)
{
    const std::string cluster = postgresCluster();
    if (cluster.empty()) {
        m_location = (folder / "tarrowind.db").string();
        return;
    }
    // The random name keeps tests running at the same time on one cluster apart. It goes into the
    // SQL unquoted, which works because the prefix and the hex digits form a plain identifier.
    m_postgresName = "test_" + accounts::randomHex(12);
    // A database cannot be created through a connection to itself, so this one goes to the
    // cluster's existing database.
    store::Database admin(cluster);
    admin.execute("CREATE DATABASE " + m_postgresName);
    m_location = postgresDatabase(cluster, m_postgresName);
}

TestDatabase::~TestDatabase()
{
    // No name means SQLite, whose file goes with the folder it lies in.
    if (m_postgresName.empty())
        return;
    // An exception leaving a destructor would end the whole test program, so a failed drop is
    // recorded as a failure of the test instead.
    try {
        store::Database admin(postgresCluster());
        // FORCE ends sessions that are still open; without it one leftover connection would make
        // the drop fail.
        admin.execute("DROP DATABASE IF EXISTS " + m_postgresName + " WITH (FORCE)");
    } catch (const std::exception& failure) {
        ADD_FAILURE() << "cannot drop the test database " << m_postgresName << ": " << failure.what();
    }
}

bool TestDatabase::onPostgres()
{
    return !postgresCluster().empty();
}

http::Config testConfig(const std::filesystem::path& folder)
{
    http::Config config;
    config.requestKey = buildsettings::REQUEST_KEY;
    config.passwordSalt = buildsettings::PASSWORD_SALT;
    config.mailFolder = (folder / "mail").string();
    config.pbkdf2Iterations = TEST_ITERATIONS;
    return config;
}

// Writes only these four settings. Others set on the config, such as a relay or baseUrl, do not
// reach the file.
void writeConfigFile(const http::Config& config, const std::filesystem::path& file)
{
    nlohmann::json json { { "requestKey", config.requestKey }, { "passwordSalt", config.passwordSalt },
        { "mailFolder", config.mailFolder }, { "pbkdf2Iterations", config.pbkdf2Iterations } };
    std::ofstream(file) << json.dump(2);
}

ServerClient::ServerClient(int port, http::Config config)
    : m_port(port)
    , m_config(std::move(config))
{
}

void ServerClient::connect(int port, http::Config config)
{
    m_port = port;
    m_config = std::move(config);
}

// The key and version are added only when the caller left them out, so a test can send a wrong one
// by naming it itself.
nlohmann::json ServerClient::post(const std::string& script, Fields fields) const
{
    if (!hasField(fields, "key"))
        fields.emplace_back("key", m_config.requestKey);
    if (!hasField(fields, "version"))
        fields.emplace_back("version", std::to_string(buildsettings::VERSION));
    return postBody("/tarrowind/" + script, formBody(fields)).json();
}

nlohmann::json ServerClient::postAs(const Login& who, const std::string& script, Fields fields) const
{
    fields.emplace_back("session", who.session);
    return post(script, std::move(fields));
}

HttpReply ServerClient::postBody(const std::string& path, const std::string& body, const std::string& contentType) const
{
    // An authority file switches the client to TLS, and requests then go through exchange()
    // instead of the plain HTTP client.
    if (!m_authorityFile.empty())
        return exchange("POST", path, body, contentType);
    return replyOf(clientFor(m_port)->Post(path.c_str(), body, contentType.c_str()));
}

HttpReply ServerClient::get(const std::string& pathAndQuery) const
{
    if (!m_authorityFile.empty())
        return exchange("GET", pathAndQuery, "", "");
    return replyOf(clientFor(m_port)->Get(pathAndQuery.c_str()));
}

HttpReply ServerClient::exchange(const std::string& method, const std::string& path, const std::string& body, const std::string& contentType) const
{
    // The request is written out by hand, one connection to a request, so the server is asked to
    // close after answering.
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    // The length counts bytes of the body as sent; without it the server could not tell where the
    // body ends.
    if (method == "POST")
        request += "Content-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    auto answer = tlsExchange(m_port, m_authorityFile, request);
    return answer ? HttpReply { answer->status, answer->header("content-type"), answer->body } : HttpReply {};
}

// Passwords are sent as this digest, never as typed. It depends on the salt, so the client's
// config must hold the same one as the server's.
std::string ServerClient::digest(const std::string& password) const
{
    return accounts::clientDigest(password, m_config.passwordSalt);
}

Login ServerClient::createGuest(const std::string& secret) const
{
    // The fields are player ID, session, email and digest. A guest has no password: its random
    // secret is sent in the digest's place as it stands, and its player ID doubles as the email.
    Login guest { newPlayerID(), "", "", secret.empty() ? accounts::randomHex(16) : secret };
    guest.email = guest.playerID;
    auto reply = post("createLogin.php",
        { { "playerID", guest.playerID }, { "password", guest.digest }, { "location", "" }, { "avatarID", "-1" },
            { "alias", "Guest123456" }, { "email", guest.playerID }, { "guest", "1" } });
    // A reply without "result" counts as a refusal, because the default is false.
    if (reply.value("result", false) != true)
        throw std::runtime_error("guest creation refused: " + reply.dump());
    guest.session = reply.at("session");
    return guest;
}

// Hands back the raw reply, so tests can look at refusals too. An accepted request is not yet a
// finished account: the mailed link has to be followed first, as createAccount does.
nlohmann::json ServerClient::requestAccount(const std::string& playerID, const std::string& email, const std::string& password,
    const std::string& alias, const std::string& location, const std::string& avatar) const
{
    return post("createLogin.php",
        { { "playerID", playerID }, { "password", digest(password) }, { "location", location }, { "avatarID", avatar },
            { "alias", alias }, { "email", email }, { "guest", "0" } });
}

nlohmann::json ServerClient::logIn(const std::string& email, const std::string& password) const
{
    return post("login.php", { { "email", email }, { "password", digest(password) } });
}

TestServer::TestServer(const std::function<void(http::ServerSetup&)>& adjust)
{
    http::ServerSetup setup;
    setup.config = testConfig(folder());
    setup.databasePath = databasePath();
    // The setup takes plain pointers to the clock and the log, so this object keeps owning them
    // and both must outlive the server.
    setup.clock = m_clock.get();
    setup.log = m_log.get();
    setup.threads = TEST_THREADS;
    server::addAllScripts(setup.scripts, setup.pages);
    // Runs after the defaults are set and before the server is built, so a test can override any
    // of them.
    if (adjust)
        adjust(setup);
    m_server = std::make_unique<http::GameServer>(setup);
    int port = m_server->bind("127.0.0.1", 0);
    if (port <= 0)
        throw std::runtime_error("the test server cannot bind a port");
    // The port is known only after the bind, so the address is filled in late, for the config that
    // the client keeps.
    setup.config.baseUrl = "http://127.0.0.1:" + std::to_string(port) + "/tarrowind";
    connect(port, setup.config);
    m_thread = std::thread([this] { m_server->listen(); });
    // stop() is lost on a server that is not yet running.
    while (!m_server->isRunning())
        std::this_thread::yield();
}

TestServer::~TestServer()
{
    // The order matters: listen() returns only once the server is stopped, so joining first would
    // wait forever.
    m_server->stop();
    m_thread.join();
}

std::string TestServer::databasePath() const
{
    return m_database->location();
}

// Takes the player's whole path: ask for the account, follow the link in the mail, log in. Each
// step throws with its own message, so a broken setup is not mistaken for a failure of what is
// being tested.
Login TestServer::createAccount(const std::string& email, const std::string& password, const std::string& alias)
{
    std::string playerID = newPlayerID();
    auto created = requestAccount(playerID, email, password, alias);
    if (created.value("result", false) != true)
        throw std::runtime_error("account creation refused: " + created.dump());
    if (followLink(email) != 200)
        throw std::runtime_error("the finishing link failed");
    auto login = logIn(email, password);
    if (login.value("result", false) != true)
        throw std::runtime_error("login refused: " + login.dump());
    return { playerID, login.at("session"), email, digest(password) };
}

int TestServer::followLink(const std::string& email)
{
    auto mails = outbox();
    // Searches from the newest mail back, so a second request for the same address uses its own
    // link and not an earlier one. The result is 0 when no mail fits.
    for (auto mail = mails.rbegin(); mail != mails.rend(); ++mail) {
        std::string token = linkToken(mail->body);
        if (mail->recipient == email && !token.empty())
            return get("/tarrowind/confirm.php?token=" + token).status;
    }
    return 0;
}

std::vector<accounts::Mail> TestServer::outbox() const
{
    // Opens its own connection on each call and so reads what the server has stored, not anything
    // held in its memory.
    store::Database db(databasePath());
    return accounts::Outbox(db, config().mailFolder).all();
}

ServerProcess::ServerProcess(const std::filesystem::path& folder, const std::string& database)
{
    http::Config config = testConfig(folder);
    writeConfigFile(config, folder / "server.conf");
    std::string program = buildDir() + "/tarrowind-server";
    std::string output = (folder / "server.log").string();
    // A folder may be used again to restart a server on the same data; an old log would give
    // portFromLog the port of the earlier run.
    std::filesystem::remove(output);
    // Checked before the fork because a failed exec shows up only as a child that ended early,
    // without saying why.
    if (access(program.c_str(), X_OK) != 0)
        throw std::runtime_error(program + " is missing: build the tarrowind-server target");
    std::vector<std::string> arguments { program, "--listen", "127.0.0.1:0", "--db",
        database.empty() ? (folder / "tarrowind.db").string() : database,
        "--config", (folder / "server.conf").string(), "--threads", "8" };
    // These pointers lead into the strings of arguments, which must therefore stay unchanged until
    // the exec. The list has to end with a null.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int log = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log < 0)
        throw std::runtime_error("cannot write " + output);
    m_pid = fork();
    if (m_pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        dup2(log, STDOUT_FILENO);
        // Returns only if it fails. _exit then leaves without running the exit handlers or
        // flushing the buffers copied from the test process.
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The child has its own copy of the descriptor. Closing before the check on the fork covers
    // the failed case as well.
    close(log);
    if (m_pid < 0)
        throw std::runtime_error("cannot start tarrowind-server");
    int port = portFromLog(output, m_pid);
    config.baseUrl = "http://127.0.0.1:" + std::to_string(port) + "/tarrowind";
    m_client = std::make_unique<ServerClient>(port, config);
}

ServerProcess::~ServerProcess()
{
    // The pid is -1 after stop(), and kill() with -1 would signal every process this user may
    // signal, so the check must stay.
    if (m_pid > 0)
        stop(SIGKILL);
}

// Waits until the process is gone and returns the raw wait status, to be read with WIFEXITED,
// WEXITSTATUS and the like. It may be called once only, since the pid is given up afterwards.
int ServerProcess::stop(int signal)
{
    kill(m_pid, signal);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return status;
}

}
