// The built program: what it acknowledged survives SIGKILL; SIGTERM stops it cleanly.

#include "tests/server/ServerFixture.h"

#include "server/store/Database.h"

#include <atomic>
#include <csignal>
#include <future>
#include <optional>
#include <mutex>
#include <sys/wait.h>
#include <thread>

namespace servertest {
namespace {

// Each guest's return with its secret is taken: the account was stored.
void expectEveryGuestComesBack(const ServerClient& client, const std::vector<Login>& guests)
{
    for (const auto& guest : guests) {
        auto again = client.post("createLogin.php",
            { { "playerID", guest.playerID }, { "password", guest.digest }, { "location", "" }, { "avatarID", "-1" },
                { "alias", "Guest123456" }, { "email", guest.playerID }, { "guest", "1" } });
        EXPECT_EQ(again["result"], true) << guest.playerID;
    }
}

TEST(ServerRestart, KeepsEveryAcknowledgedAccountAfterSigkill)
{
    TemporaryFolder folder;
    TestDatabase database(folder.path());
    std::vector<Login> guests;
    std::vector<std::pair<std::string, std::string>> accounts;
    {
        ServerProcess server(folder.path(), database.location());
        const ServerClient& client = server.client();
        for (int i = 0; i < 10; ++i)
            guests.push_back(client.createGuest());
        for (int i = 0; i < 5; ++i) {
            std::string email = "kill" + std::to_string(i) + "@example.com";
            ASSERT_EQ(client.requestAccount(newPlayerID(), email, "pw" + std::to_string(i))["result"], true);
            accounts.emplace_back(email, "pw" + std::to_string(i));
        }
        int status = server.stop(SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(status));
    }

    ServerProcess restarted(folder.path(), database.location());
    const ServerClient& client = restarted.client();
    expectEveryGuestComesBack(client, guests);
    for (const auto& [email, password] : accounts) {
        // Still waiting for its link: known, with the right password, but not finished.
        auto login = client.logIn(email, password);
        EXPECT_EQ(login["result"], false);
        EXPECT_NE(login["message"], "The email address or password is not correct.") << email;
    }
    EXPECT_EQ(restarted.stop(SIGTERM), 0);
}

TEST(ServerRestart, SigtermWithRequestsInFlightEndsTheServerKeepingWhatItAcknowledged)
{
    TemporaryFolder folder;
    TestDatabase database(folder.path());
    std::mutex mutex;
    std::vector<Login> acknowledged;
    {
        ServerProcess server(folder.path(), database.location());
        const ServerClient& client = server.client();
        std::atomic<bool> stopped { false };
        // The senders never stop on their own: the server must end with requests still coming.
        std::vector<std::thread> senders;
        for (int i = 0; i < 8; ++i)
            senders.emplace_back([&] {
                while (!stopped) {
                    try {
                        Login guest = client.createGuest();
                        std::lock_guard lock(mutex);
                        acknowledged.push_back(guest);
                    } catch (const std::exception&) {
                        // Refused or unanswered once the server is stopping: not acknowledged.
                    }
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const int status = server.stop(SIGTERM);
        stopped = true;
        for (auto& sender : senders)
            sender.join();
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    ASSERT_FALSE(acknowledged.empty());

    ServerProcess restarted(folder.path(), database.location());
    const ServerClient& client = restarted.client();
    expectEveryGuestComesBack(client, acknowledged);
    EXPECT_EQ(restarted.stop(SIGTERM), 0);
}

TEST(ServerRestart, SigtermEndsTheServerWhileARequestWaitsOnTheDatabaseForEver)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "PostgreSQL only: SQLite gives up waiting for a lock by itself";
    TemporaryFolder folder;
    TestDatabase database(folder.path());
    ServerProcess server(folder.path(), database.location());
    // Another client of the database (an operator's session, say) holds the accounts table.
    store::Database other(database.location());
    std::optional<store::Transaction> holding(std::in_place, other);
    other.execute("LOCK TABLE accounts IN ACCESS EXCLUSIVE MODE");
    auto waiting = std::async(std::launch::async, [&] {
        try {
            server.client().createGuest();
        } catch (const std::exception&) {
            // No answer: the server ended under it.
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto stopped = std::async(std::launch::async, [&] { return server.stop(SIGTERM); });
    const bool ended = stopped.wait_for(std::chrono::seconds(40)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "still running 40 seconds after SIGTERM";
    holding.reset();
    const int status = stopped.get();
    if (ended) {
        EXPECT_TRUE(WIFEXITED(status)) << status;
    }
    waiting.get();
}

}
}
