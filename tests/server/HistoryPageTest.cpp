// The game-history page: a sign-in form in a real browser, and the CSV it downloads.

#include "tests/server/PlayTestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace servertest {

namespace {

using nlohmann::json;

const char* const CHROMIUM = "/usr/bin/chromium";
const char* const CHROMEDRIVER = "/usr/bin/chromedriver";
// The key under which the WebDriver standard returns the reference to a found element.
const char* const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

class HistoryPageTest : public ::testing::Test {
protected:
    // Declared first because the table and both accounts are made through it; members are built in
    // this order and destroyed in reverse.
    TestServer m_server;
    PlayTable m_table { m_server };
    Login m_ann { m_server.createAccount("ann@example.com", "open sesame", "Ann") };
    // The name starts with "=", which a spreadsheet would take for a formula. The CSV is expected
    // to put an apostrophe before it.
    Login m_bob { m_server.createAccount("bob@example.com", "secret", "=Bob") };

    // One game Bob gave up and one still running.
    void playSomeGames()
    {
        const std::string over = m_table.startGame(m_ann, m_bob, builtInRules("Default", 2));
        ASSERT_EQ(m_server.postAs(m_bob, "declineGame.php", { { "gameID", over }, { "playerID", m_bob.playerID }, { "quit", "true" } })["result"],
            true);
        // Moves the clock on by a second, so the two games do not start at the same moment.
        m_server.clock().advance(1);
        m_table.startGame(m_ann, m_bob, builtInRules("Default", 2));
    }

    HttpReply signIn(const std::string& email, const std::string& password)
    {
        return m_server.postBody("/tarrowind/GetHistory.php", formBody({ { "email", email }, { "password", password } }));
    }
};

// Expects the header, one row and nothing more. getline removes the "\n" and leaves the "\r" of
// each line end, which is why the expected texts finish with it.
void expectHistoryOfAnn(const std::string& csv)
{
    std::istringstream lines(csv);
    std::string header, row, extra;
    std::getline(lines, header);
    std::getline(lines, row);
    EXPECT_EQ(header, "Finished (UTC),Game,Opponent,Rounds,Your total,Opponent's total,Result,Note\r");
    // Compared from the opponent's column on, as the finishing time and the game before it differ
    // from run to run. Bob gave up before anything was scored, so both totals are 0 and Ann still
    // wins.
    EXPECT_NE(row.find(",\"'=Bob\",2,0,0,Won,Your opponent gave up\r"), std::string::npos) << row;
    EXPECT_FALSE(std::getline(lines, extra)) << "only the finished game";
}

TEST_F(HistoryPageTest, ASignInDownloadsTheFinishedGamesAndAWrongOneIsRefused)
{
    playSomeGames();
    const HttpReply form = m_server.get("/tarrowind/GetHistory.php");
    EXPECT_EQ(form.status, 200);
    EXPECT_NE(form.contentType.find("text/html"), std::string::npos);
    EXPECT_NE(form.body.find("name=\"password\""), std::string::npos);

    // A wrong password, an unknown address and empty fields get the same status and message, so
    // the reply does not tell whether an account exists.
    for (const auto& [email, password] : std::vector<std::pair<std::string, std::string>> {
             { "ann@example.com", "wrong" }, { "nobody@example.com", "open sesame" }, { "", "" } }) {
        const HttpReply refused = signIn(email, password);
        EXPECT_EQ(refused.status, 403) << email;
        EXPECT_NE(refused.body.find("The email address or password is not correct."), std::string::npos);
    }

    const HttpReply csv = signIn("ANN@example.com", "open sesame");
    EXPECT_EQ(csv.status, 200);
    EXPECT_NE(csv.contentType.find("text/csv"), std::string::npos);
    expectHistoryOfAnn(csv.body);
}

// Three wrong passwords in the app and two on the page make five for one address, whatever the
// case of its letters. After that even the right password is refused in both places until 15
// minutes have passed.
TEST_F(HistoryPageTest, GuessesHereAndInTheAppCountTogether)
{
    for (int guess = 0; guess < 3; ++guess)
        EXPECT_EQ(m_server.logIn("ann@example.com", "guess")["result"], false);
    EXPECT_EQ(signIn("ann@example.com", "guess").status, 403);
    EXPECT_EQ(signIn("Ann@example.com", "guess").status, 403);

    const HttpReply refused = signIn("ann@example.com", "open sesame");
    EXPECT_EQ(refused.status, 429);
    EXPECT_NE(refused.body.find("Too many wrong passwords were tried for this address.  Please try again in 15 minutes."),
        std::string::npos) << refused.body;
    EXPECT_EQ(m_server.logIn("ann@example.com", "open sesame")["result"], false);
    m_server.clock().advance(15 * 60);
    EXPECT_EQ(signIn("ann@example.com", "open sesame").status, 200);
}

// chromedriver on a free port, stopped with the test.
class Chromedriver {
public:
    // Starts the driver as a child process and waits until it answers, sleeping at most 600 times
    // 50 ms, or 30 seconds. The port is chosen before the fork so that both processes know it.
    Chromedriver()
    {
        m_port = freePort();
        m_pid = fork();
        if (m_pid == 0) {
            const std::string port = "--port=" + std::to_string(m_port);
            execl(CHROMEDRIVER, CHROMEDRIVER, port.c_str(), "--silent", static_cast<char*>(nullptr));
            // Reached when execl fails. _exit ends the child without running the exit handlers and
            // buffers it copied from the test process.
            _exit(127);
        }
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_port);
        m_client->set_read_timeout(60, 0);
        for (int attempt = 0; attempt < 600 && !isReady(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Chromedriver()
    {
        // The check matters: after a failed fork m_pid is -1, and kill with -1 signals every
        // process the user may signal. waitpid then collects the child so that it does not stay
        // behind as a zombie.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // Sends DELETE without a body and any other method as a POST with JSON. With no reply the
    // caller gets an object holding an error, and a body that does not parse gives a discarded
    // value instead of an exception.
    json call(const std::string& method, const std::string& path, const json& body = json::object())
    {
        auto reply = method == "DELETE" ? m_client->Delete(path.c_str())
                                        : m_client->Post(path.c_str(), body.dump(), "application/json");
        if (!reply)
            return { { "value", { { "error", "no answer" } } } };
        return json::parse(reply->body, nullptr, false);
    }

private:
    // Binds to port 0 on the loopback address, which makes the system pick a free port, and reads
    // the number back with getsockname. The probe is closed so that chromedriver can take the
    // port.
    static int freePort()
    {
        int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
        close(probe);
        return ntohs(address.sin_port);
    }
    bool isReady()
    {
        auto reply = m_client->Get("/status");
        return reply && reply->status == 200;
    }

    int m_port { 0 };
    pid_t m_pid { -1 };
    std::unique_ptr<httplib::Client> m_client;
};

json chromeOptions(const std::filesystem::path& profile, const std::filesystem::path& downloads)
{
    json args = { "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile.string() };
    // Chromium does not start as root with its sandbox on.
    if (geteuid() == 0)
        args.push_back("--no-sandbox");
    return { { "binary", CHROMIUM }, { "args", args },
        { "prefs", { { "download.default_directory", downloads.string() }, { "download.prompt_for_download", false } } } };
}

// Looks for the file every 50 ms for up to 1200 tries, about a minute. When it never appears the
// result is empty, and the header check in expectHistoryOfAnn then fails.
std::string waitForFile(const std::filesystem::path& file)
{
    for (int attempt = 0; attempt < 1200; ++attempt) {
        if (std::filesystem::exists(file)) {
            std::ifstream in(file, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

TEST_F(HistoryPageTest, ABrowserSignsInAndDownloadsTheCsv)
{
    if (access(CHROMIUM, X_OK) != 0 || access(CHROMEDRIVER, X_OK) != 0)
        GTEST_SKIP() << "chromium or chromedriver is not installed";
    playSomeGames();
    // Declared before the driver, so the folders are destroyed after it and outlast the process
    // that uses them.
    TemporaryFolder profile, downloads;
    Chromedriver driver;
    const json session = driver.call("POST", "/session",
        { { "capabilities",
            { { "alwaysMatch", { { "browserName", "chrome" }, { "goog:chromeOptions", chromeOptions(profile.path(), downloads.path()) } } } } } });
    const std::string id = session["value"].value("sessionId", "");
    ASSERT_FALSE(id.empty()) << session.dump();
    const std::string base = "/session/" + id;
    // Ends the browser session on every way out of the test, a failed ASSERT included. It is
    // declared after the driver and so destroyed first, while chromedriver can still take the
    // call.
    struct Closer {
        Chromedriver& driver;
        std::string session;
        ~Closer() { driver.call("DELETE", session); }
    } closer { driver, base };
    driver.call("POST", base + "/goog/cdp/execute",
        { { "cmd", "Browser.setDownloadBehavior" }, { "params", { { "behavior", "allow" }, { "downloadPath", downloads.path().string() } } } });

    const std::string page = "http://127.0.0.1:" + std::to_string(m_server.port()) + "/tarrowind/GetHistory.php";
    driver.call("POST", base + "/url", { { "url", page } });
    // Finds an element by its CSS selector and returns its reference, or an empty string when the
    // reply holds none, which the ASSERT below catches.
    auto element = [&](const std::string& css) {
        return driver.call("POST", base + "/element", { { "using", "css selector" }, { "value", css } })["value"].value(ELEMENT_KEY, "");
    };
    const std::string email = element("#email"), password = element("#password"), submit = element("#download");
    ASSERT_FALSE(email.empty() || password.empty() || submit.empty());
    driver.call("POST", base + "/element/" + email + "/value", { { "text", "ann@example.com" } });
    driver.call("POST", base + "/element/" + password + "/value", { { "text", "open sesame" } });
    // Without a body argument, call sends an empty JSON object, since WebDriver expects one with a
    // POST.
    driver.call("POST", base + "/element/" + submit + "/click");

    expectHistoryOfAnn(waitForFile(downloads.path() / "tarrowind-history.csv"));
}

}

}
