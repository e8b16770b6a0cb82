// tarrowind-server's command line and start line, through the built program.

#include "tests/server/ServerFixture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestRelay.h"

#include "BuildSettings.h"
#include "server/http/ServerOptions.h"
#include "server/store/Migrations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace servertest {
namespace {

using testing::HasSubstr;
using testing::Not;

// TARROWIND_BUILD_DIR wins over the build folder compiled into the tests, so the same test binary
// can be pointed at another build tree.
std::string serverProgram()
{
    const char* dir = std::getenv("TARROWIND_BUILD_DIR");
    return std::string(dir ? dir : buildsettings::BUILD_DIR) + "/tarrowind-server";
}

// Callers pass only the options; the program's path is put in front here. The vector is taken by
// value, so the insertion never reaches a caller's own list.
testsupport::ProgramResult runServer(std::vector<std::string> arguments, testsupport::ProgramRun run = {})
{
    arguments.insert(arguments.begin(), serverProgram());
    return testsupport::runProgram(arguments, run);
}

TEST(ServerCommandLine, HelpNamesEveryOptionWithItsDefaultAndVersionTheBuild)
{
    auto help = runServer({ "--help" });
    EXPECT_EQ(help.exitCode, 0);
    // Each fragment is looked for on its own, so the layout of the help may change freely, but a
    // new default port, path or thread count has to be changed here too.
    for (const char* line : { "--listen HOST:PORT", "(default 127.0.0.1:8421)", "--db FILE", "(default var/tarrowind.db)",
             "--config FILE", "$TARROWIND_SERVER_CONFIG", "/etc/tarrowind/tarrowind-server.conf", "--threads N", "(default 64)",
             "--print-outbox", "--help", "--version" })
        EXPECT_THAT(help.output, HasSubstr(line));

    auto version = runServer({ "--version" });
    EXPECT_EQ(version.exitCode, 0);
    // The whole output is compared, so a banner or a second line would fail this.
    EXPECT_EQ(version.output, "tarrowind-server " + std::to_string(buildsettings::VERSION) + "\n");
}

TEST(ServerCommandLine, AnUnknownOptionNamesItselfAndPointsToHelp)
{
    std::string error;
    // A long option, a short one and a bare word get the same message. The string is shared by the
    // passes, so the parser has to replace its text: appending would leave the "--bogus" message
    // in front of the one for "-x".
    for (const char* unknown : { "--bogus", "-x", "listen" }) {
        EXPECT_FALSE(http::parseServerOptions({ unknown }, error));
        EXPECT_EQ(error, std::string("unknown option ") + unknown + " (see --help)");
    }
    // A valid option comes first, to show that one bad word is enough to stop the start. Wrong
    // usage exits with 2, while a start that fails on its config or database exits with 1, as the
    // tests below expect.
    auto run = runServer({ "--listen", "127.0.0.1:0", "--bogus" });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, "tarrowind-server: unknown option --bogus (see --help)\n"
                          "usage: tarrowind-server [OPTION]...  (tarrowind-server --help lists them)\n");
}

TEST(ServerCommandLine, StartLineSaysWhereItListensAndWhatItUses)
{
    TemporaryFolder folder;
    // No --config, no variable: the built-in settings, with the database and mail under the current folder.
    auto run = runServer({ "--listen", "127.0.0.1:0" },
        { { std::string(http::CONFIG_VARIABLE) }, folder.path().string(), "(no relay set)" });
    // The port is matched as digits because port 0 lets the system choose one. The config part has
    // two forms because a machine with a system config file installed reports that file instead of
    // the built-in settings.
    EXPECT_THAT(run.output, testing::ContainsRegex("listening on http://127\\.0\\.0\\.1:[0-9]+/tarrowind; database var/tarrowind.db; "
                                                   "config (built-in settings|/etc/tarrowind/tarrowind-server.conf); "
                                                   "mail kept in var/mail \\(no relay set\\)"));
    // The default database path is relative, so it lands in the folder the program was run in.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "var" / "tarrowind.db"));

    http::Config config = testConfig(folder.path());
    config.smtp.url = "smtp://127.0.0.1:2525";
    config.smtp.from = "noreply@example.com";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the server reads it. The same holds for the other config files written this way.
    std::ofstream(folder.path() / "relay.conf")
        << nlohmann::json { { "requestKey", config.requestKey }, { "passwordSalt", config.passwordSalt }, { "mailFolder", config.mailFolder },
               { "smtp", { { "url", config.smtp.url }, { "from", config.smtp.from } } } };
    std::string file = (folder.path() / "relay.conf").string();
    // The config comes through the variable this time and the database from the command line, so
    // the start line has to name the origin of the one and the path of the other.
    run = runServer({ "--listen", "127.0.0.1:0", "--db", (folder.path() / "other.db").string() },
        { { std::string(http::CONFIG_VARIABLE) + "=" + file }, "", "kept in" });
    EXPECT_THAT(run.output, HasSubstr("; database " + (folder.path() / "other.db").string() + "; config " + file
                                + " (from $TARROWIND_SERVER_CONFIG); mail sent through smtp://127.0.0.1:2525, kept in " + config.mailFolder));
}

TEST(ServerCommandLine, ABadConfigStopsTheStartNamingTheFileTheKeyAndTheReason)
{
    TemporaryFolder folder;
    std::string file = (folder.path() / "bad.conf").string();
    // The two required keys are present, so the text given for the iterations is the only thing
    // left to refuse.
    std::ofstream(file) << R"({"requestKey":"K","passwordSalt":"S","pbkdf2Iterations":"many"})";
    auto run = runServer({ "--listen", "127.0.0.1:0", "--config", file, "--db", (folder.path() / "t.db").string() });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "tarrowind-server: " + file + ": config key \"pbkdf2Iterations\": must be a whole number from 1 to 10000000\n");
    EXPECT_THAT(run.output, Not(HasSubstr("listening")));

    // A config named on the command line must be readable: the server does not fall back to the
    // built-in settings when it is absent.
    run = runServer({ "--config", (folder.path() / "absent.conf").string() });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.output, HasSubstr("cannot read " + (folder.path() / "absent.conf").string()));
}

// The mail is queued before the server exists, so the run shows that a start also picks up mail
// left from earlier. The stored copy is then read back with a second run of the program.
TEST(ServerCommandLine, TheServerHandsWaitingMailToItsRelayAndPrintOutboxSaysSo)
{
    TemporaryFolder folder;
    http::Config config = testConfig(folder.path());
    std::string database = (folder.path() / "t.db").string();
    {
        // The block closes this connection before the server opens the same file. The last
        // argument of send() names the part of the text to be struck from the stored mail once it
        // has been sent.
        store::Database db(database);
        store::migrate(db);
        accounts::Outbox(db, config.mailFolder).send("waiting@example.com", "Waiting", "Your code: 12345\n", std::time(nullptr), "12345");
    }
    testsupport::TestRelay relay(testsupport::freePort(), folder.path() / "received");
    // The relay must be up before the server starts: a first attempt that fails is tried again
    // only after retrySeconds, which defaults to 60.
    relay.start();
    std::string file = (folder.path() / "relay.conf").string();
    std::ofstream(file) << nlohmann::json { { "requestKey", config.requestKey }, { "passwordSalt", config.passwordSalt },
        { "mailFolder", config.mailFolder }, { "smtp", { { "url", relay.url() }, { "from", "noreply@example.com" } } } };

    auto run = runServer({ "--listen", "127.0.0.1:0", "--db", database, "--config", file }, { {}, "", "mail #1 handed to the relay", 60 });
    EXPECT_THAT(run.output, HasSubstr("mail #1 handed to the relay"));
    auto received = relay.waitFor(1);
    // This one is an ASSERT because the next line indexes the list, which would be out of range if
    // no mail had come.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_THAT(received[0], HasSubstr("Your code: 12345"));

    auto outbox = runServer({ "--print-outbox", "--db", database });
    EXPECT_EQ(outbox.exitCode, 0);
    EXPECT_THAT(outbox.output, testing::ContainsRegex("#1 \\(mail-[0-9a-f-]+\\.txt\\) sent [0-9-]+ [0-9:]+ UTC\nTo: waiting@example.com"));
    // The relay received the real code, but the outbox keeps only the marker in its place.
    EXPECT_THAT(outbox.output, HasSubstr(std::string("Your code: ") + accounts::STRUCK_SECRET));
    EXPECT_THAT(outbox.output, Not(HasSubstr("12345")));
}

TEST(ServerCommandLine, PrintOutboxReadsTheConfiguredDatabaseAndRefusesOneThatIsNotThere)
{
    TemporaryFolder folder;
    http::Config config = testConfig(folder.path());
    const std::string database = (folder.path() / "t.db").string();
    {
        store::Database db(database);
        store::migrate(db);
        // No secret is passed here, and the server never runs, so this mail is still waiting when
        // it is printed.
        accounts::Outbox(db, config.mailFolder).send("waiting@example.com", "Waiting", "Hello\n", std::time(nullptr));
    }
    const std::string file = (folder.path() / "server.conf").string();
    std::ofstream(file) << nlohmann::json { { "requestKey", config.requestKey }, { "passwordSalt", config.passwordSalt },
        { "mailFolder", config.mailFolder }, { "database", database } };
    // The program runs in an empty folder apart from the database, so a "var" made by falling back
    // to the default path would show up there.
    std::filesystem::create_directories(folder.path() / "work");
    const testsupport::ProgramRun inWork { { std::string(http::CONFIG_VARIABLE) }, (folder.path() / "work").string() };

    // Without --db the path can only come from the config's "database" key.
    auto outbox = runServer({ "--print-outbox", "--config", file }, inWork);
    EXPECT_EQ(outbox.exitCode, 0);
    EXPECT_THAT(outbox.output, HasSubstr("To: waiting@example.com"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "work" / "var"));

    // A mistyped path is said to be wrong, not shown as an empty outbox of a database made for it.
    const auto absent = folder.path() / "typo" / "t.db";
    outbox = runServer({ "--print-outbox", "--db", absent.string() }, inWork);
    EXPECT_EQ(outbox.exitCode, 1);
    EXPECT_EQ(outbox.output, "tarrowind-server: no database file " + absent.string() + "\n");
    // Printing must not create even the parent folder, unlike a normal start, which makes a
    // missing one (see the next test).
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "typo"));
}

TEST(ServerCommandLine, ADatabaseInAFolderNotThereYetGetsThatFolderAndNoOther)
{
    TemporaryFolder folder;
    const auto database = folder.path() / "data" / "t.db";
    // The location carries a "sqlite:" prefix that must be taken off first. Left on,
    // "sqlite:/tmp/x/data/t.db" would be a relative path whose first folder is "sqlite:", which
    // the last check looks for.
    auto run = runServer({ "--listen", "127.0.0.1:0", "--db", "sqlite:" + database.string() },
        { { std::string(http::CONFIG_VARIABLE) }, folder.path().string(), "listening on" });
    EXPECT_THAT(run.output, HasSubstr("listening on"));
    EXPECT_TRUE(std::filesystem::exists(database));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "sqlite:"));

    // One the server may not make is refused naming it.
    run = runServer({ "--listen", "127.0.0.1:0", "--db", "/proc/none/t.db" }, { { std::string(http::CONFIG_VARIABLE) }, folder.path().string() });
    EXPECT_EQ(run.exitCode, 1);
    // /proc takes no new folders, even from root, so this fails the same way whoever runs the
    // tests. The message names the folder, not the database file.
    EXPECT_THAT(run.output, HasSubstr("cannot make the database folder /proc/none"));
}

TEST(ServerCommandLine, AnIpv6AddressIsWrittenInBracketsAsInAUrl)
{
    std::string error;
    auto options = http::parseServerOptions({ "--listen", "[::1]:9000" }, error);
    ASSERT_TRUE(options) << error;
    // The brackets only separate the address from the port and are dropped from the host:
    // "[::1]:9000" gives "::1" and 9000.
    EXPECT_EQ(options->host, "::1");
    EXPECT_EQ(options->port, 9000);
    // In turn: no colon after the bracket, a bracket never closed, and no address between the
    // brackets.
    for (const char* bad : { "[::1]9000", "[::1:9000", "[]:9000" })
        EXPECT_FALSE(http::parseServerOptions({ "--listen", bad }, error)) << bad;

    // The start line, like the links the server mails when no baseUrl is set, is a usable address.
    TemporaryFolder folder;
    // The second form has no brackets, so its last colon must be the one before the port: "::1:0"
    // is host "::1" and port 0. Both forms are printed with brackets.
    for (const char* listen : { "[::1]:0", "::1:0" }) {
        auto run = runServer({ "--listen", listen, "--db", (folder.path() / "t.db").string() },
            { { std::string(http::CONFIG_VARIABLE) }, folder.path().string(), "listening on" });
        EXPECT_THAT(run.output, testing::ContainsRegex("listening on http://\\[::1\\]:[0-9]+/tarrowind;")) << listen;
    }
}

}
}
