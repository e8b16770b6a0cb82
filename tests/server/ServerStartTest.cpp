// The built program refuses to start, saying why, on a database it cannot use.

#include "tests/server/ServerFixture.h"

#include "BuildSettings.h"
#include "server/store/Database.h"
#include "server/store/Migrations.h"

#include <fcntl.h>
#include <pwd.h>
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

// Runs tarrowind-server to its end (it should not get as far as listening) with `database`.
Ended startServer(const std::filesystem::path& folder, const std::string& database, bool asNobody = false)
{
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
    for (int waited = 0; waited < 3000 && waitpid(pid, &ended.status, WNOHANG) == 0; ++waited)
        usleep(10000);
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
    expectRefused(startServer(folder.path(), file.string(), asNobody), "cannot write the database file " + file.string());
}

TEST(ServerStart, APostgresDatabaseThatDoesNotConnectIsRefused)
{
    TemporaryFolder folder;
    expectRefused(startServer(folder.path(), "postgresql:///none?host=/nonexistent-folder&connect_timeout=2"),
        "cannot connect to the PostgreSQL database");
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
