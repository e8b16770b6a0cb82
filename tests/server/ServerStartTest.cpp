// The built program refuses to start, saying why, on a database it cannot use.

#include "tests/server/ServerFixture.h"

#include "BuildSettings.h"
#include "server/store/Database.h"
#include "server/store/Migrations.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace servertest {
namespace {

struct Ended {
    int status { -1 };
    std::string errors;
};

struct StartRun {
    bool asNobody { false };
    int terminateAfterMs { -1 };   // sends SIGTERM this long after the start when not negative
    int waitLimitMs { 30000 };     // then SIGKILL, and the run counts as not ended by itself
};

// Runs tarrowind-server to its end (it should not get as far as listening) with `database`.
Ended startServer(const std::filesystem::path& folder, const std::string& database, StartRun run = {})
{
    const bool asNobody = run.asNobody;
    writeConfigFile(testConfig(folder), folder / "server.conf");
    const char* buildDir = std::getenv("TARROWIND_BUILD_DIR");
    std::string program = std::string(buildDir ? buildDir : buildsettings::BUILD_DIR) + "/tarrowind-server";
    std::vector<std::string> arguments { program, "--listen", "127.0.0.1:0", "--db", database, "--config",
        (folder / "server.conf").string() };
    if (asNobody)
        arguments.insert(arguments.begin(), { "/usr/sbin/runuser", "-u", "nobody", "--" });
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string errorsFile = (folder / "errors.txt").string();
    int errors = open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(errors, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(errors);
    Ended ended;
    // A server that did start would never end: bound the wait.
    for (int waited = 0; waited < run.waitLimitMs / 10 && waitpid(pid, &ended.status, WNOHANG) == 0; ++waited) {
        if (waited * 10 == run.terminateAfterMs)
            kill(pid, SIGTERM);
        usleep(10000);
    }
    if (kill(pid, 0) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &ended.status, 0);
        ended.status = -1;
    }
    std::ifstream in(errorsFile);
    std::stringstream text;
    text << in.rdbuf();
    ended.errors = text.str();
    return ended;
}

// A PostgreSQL server that takes connections and never says a word: the kernel completes each
// connection on the listening socket, which nobody accepts from.
class SilentDatabaseServer {
public:
    SilentDatabaseServer()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(m_socket, 16) == 0)
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentDatabaseServer() { close(m_socket); }
    SilentDatabaseServer(const SilentDatabaseServer&) = delete;
    SilentDatabaseServer& operator=(const SilentDatabaseServer&) = delete;

    std::string url() const { return "postgresql://tarrowind@127.0.0.1:" + std::to_string(m_port) + "/tarrowind"; }

private:
    int m_socket { -1 };
    int m_port { 0 };
};

void expectRefused(const Ended& ended, const std::string& saying)
{
    ASSERT_TRUE(WIFEXITED(ended.status)) << "the server did not end by itself";
    EXPECT_EQ(WEXITSTATUS(ended.status), 1) << ended.errors;
    EXPECT_NE(ended.errors.find(saying), std::string::npos) << ended.errors;
}

TEST(ServerStart, ADatabaseFileItCannotWriteIsRefused)
{
    TemporaryFolder folder;
    // Root writes any file, so as root the server runs as nobody, who may read but not write it.
    const bool asNobody = geteuid() == 0;
    chmod(folder.path().c_str(), 0755);
    const auto file = folder.path() / "tarrowind.db";
    {
        store::Database db(file.string());
        store::migrate(db);
    }
    chmod(file.c_str(), asNobody ? 0644 : 0444);
    // Only the database may stand in the way: the mail folder is the user's own.
    std::filesystem::create_directories(folder.path() / "mail");
    if (asNobody) {
        const passwd* nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(chown((folder.path() / "mail").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    expectRefused(startServer(folder.path(), file.string(), { asNobody }), "cannot write the database file " + file.string());
}

TEST(ServerStart, APostgresDatabaseThatDoesNotConnectIsRefused)
{
    TemporaryFolder folder;
    expectRefused(startServer(folder.path(), "postgresql:///none?host=/nonexistent-folder&connect_timeout=2"),
        "cannot connect to the PostgreSQL database");
}

TEST(ServerStart, APostgresServerThatNeverAnswersIsRefusedOnceTheConnectionTimesOut)
{
    TemporaryFolder folder;
    SilentDatabaseServer silent;
    expectRefused(startServer(folder.path(), silent.url()), "cannot connect to the PostgreSQL database");
}

TEST(ServerStart, SigtermWhileTheDatabaseIsStillBeingReachedEndsTheServer)
{
    TemporaryFolder folder;
    SilentDatabaseServer silent;
    Ended ended = startServer(folder.path(), silent.url(), { false, 300, 3000 });
    EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == SIGTERM) << "status " << ended.status << ": " << ended.errors;
}

TEST(ServerStart, ADatabaseOfANewerSchemaIsRefusedAndKept)
{
    TemporaryFolder folder;
    TestDatabase database(folder.path());
    const int newer = store::migrations().back().number + 1;
    {
        store::Database db(database.location());
        store::migrate(db);
        db.engine().setSchemaVersion(newer);
    }
    expectRefused(startServer(folder.path(), database.location()), "made by a newer server");
    store::Database db(database.location());
    EXPECT_EQ(db.engine().schemaVersion(), newer);
}

}
}
