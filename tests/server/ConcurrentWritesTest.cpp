// Writes sent at once about the same account or device end as if sent one after the other, on either
// engine (on PostgreSQL through the account row or the name each write locks first).

#include "tests/server/ServerFixture.h"

#include "server/accounts/Crypto.h"
#include "server/store/Database.h"

#include <atomic>
#include <chrono>
#include <functional>

namespace servertest {
namespace {

// The replies of `count` requests sent at once, each on its own connection; `send(i)` sends the i-th.
std::vector<nlohmann::json> sentAtOnce(int count, const std::function<nlohmann::json(int)>& send)
{
    std::vector<nlohmann::json> replies(static_cast<std::size_t>(count));
    std::vector<std::thread> senders;
    for (int i = 0; i < count; ++i)
        senders.emplace_back([&, i] { replies[std::size_t(i)] = send(i); });
    for (auto& sender : senders)
        sender.join();
    return replies;
}

TEST(ConcurrentWrites, OfPasswordChangesFromTheSameOldPasswordOneWins)
{
    TestServer server;
    constexpr int SESSIONS = 4;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string email = "race" + std::to_string(attempt) + "@example.com";
        const Login first = server.createAccount(email, "old");
        std::vector<Login> sessions { first };
        for (int i = 1; i < SESSIONS; ++i)
            sessions.push_back({ first.playerID, server.logIn(email, "old").at("session"), email, first.digest });
        const std::vector<nlohmann::json> replies = sentAtOnce(SESSIONS, [&](int i) {
            return server.postAs(sessions[std::size_t(i)], "changePassword.php",
                { { "oldPassword", server.digest("old") }, { "newPassword", server.digest("new" + std::to_string(i)) },
                    { "email", email } });
        });
        int winners = 0;
        int winner = -1;
        for (int i = 0; i < SESSIONS; ++i) {
            if (replies[std::size_t(i)]["result"] == true) {
                ++winners;
                winner = i;
            } else {
                // Refused for the old password, or for a session the winner's change ended.
                const std::string message = replies[std::size_t(i)].value("message", "");
                EXPECT_TRUE(message == "Your old password is not correct." || message == "Please log in again.") << message;
            }
        }
        ASSERT_EQ(winners, 1) << email;
        EXPECT_EQ(server.logIn(email, "new" + std::to_string(winner))["result"], true);
    }
}

// The first use of a mailed password ends the sessions from before it; logins that use it at the
// same moment are all that first use, so each keeps its session, as when sent one after the other.
TEST(ConcurrentWrites, OfLoginsWithTheSameMailedPasswordEachKeepItsSession)
{
    TestServer server;
    constexpr int LOGINS = 4;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string email = "mailed" + std::to_string(attempt) + "@example.com";
        const Login old = server.createAccount(email, "old");
        server.post("resetPassword.php", { { "tag", email } });
        const std::string mail = server.outbox().back().body;
        const std::string password = mail.substr(mail.find("is: ") + 4, 10);
        for (const nlohmann::json& reply : sentAtOnce(LOGINS, [&](int) { return server.logIn(email, password); })) {
            ASSERT_EQ(reply["result"], true) << reply.dump();
            const Login mine { old.playerID, reply["session"], email, old.digest };
            EXPECT_FALSE(server.postAs(mine, "getAliases.php", {}).contains("relogin")) << email;
        }
        EXPECT_EQ(server.postAs(old, "getAliases.php", {}).value("relogin", false), true) << "the older session ended";
    }
}

// A password change ends every session but the caller's: a login (or a guest's return with its
// secret) with the old password that is still being checked when the change is stored gets no
// session that outlives it.
TEST(ConcurrentWrites, OfWaysInWithAPasswordBeingChangedNoneOutlivesTheChange)
{
    TestServer server;
    struct WayIn {
        const char* name;
        std::function<Login(int attempt)> makeOwner;
        std::function<nlohmann::json(const Login& owner)> enter; // with the old password
    };
    const std::vector<WayIn> ways {
        { "login", [&](int attempt) { return server.createAccount("changing" + std::to_string(attempt) + "@example.com", "old"); },
            [&](const Login& owner) { return server.logIn(owner.email, "old"); } },
        { "guest", [&](int) { return server.createGuest(); },
            [&](const Login& owner) {
                return server.post("createLogin.php",
                    { { "playerID", owner.playerID }, { "password", owner.digest }, { "location", "" }, { "avatarID", "-1" },
                        { "alias", "Guest123456" }, { "email", owner.playerID }, { "guest", "1" } });
            } },
    };
    for (const WayIn& way : ways) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const Login owner = way.makeOwner(attempt);
            std::atomic<bool> changed { false };
            std::vector<std::vector<std::string>> sessions(3);
            std::vector<std::thread> enterers;
            for (auto& mine : sessions) {
                enterers.emplace_back([&] {
                    for (int round = 0; round < 40 && !changed; ++round) {
                        const nlohmann::json reply = way.enter(owner);
                        if (reply["result"] == true)
                            mine.push_back(reply["session"]);
                    }
                });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const nlohmann::json change = server.postAs(owner, "changePassword.php",
                { { "oldPassword", owner.digest }, { "newPassword", server.digest("new") }, { "email", owner.email } });
            changed = true;
            for (auto& enterer : enterers)
                enterer.join();
            ASSERT_EQ(change["result"], true) << way.name << " " << change.dump();
            for (const auto& mine : sessions) {
                for (const std::string& session : mine) {
                    const Login other { owner.playerID, session, owner.email, owner.digest };
                    EXPECT_EQ(server.postAs(other, "getAliases.php", {}).value("relogin", false), true) << way.name << " " << attempt;
                }
            }
            EXPECT_FALSE(server.postAs(owner, "getAliases.php", {}).contains("relogin")) << way.name;
        }
    }
}

// A new device token registered at the same moment by two players with their own secrets goes to
// one of them; the other is told it is taken, as when the two are sent one after the other.
TEST(ConcurrentWrites, OfRegistrationsOfANewTokenOneWins)
{
    TestServer server;
    const Login ann = server.createAccount("ann@example.com");
    const Login eve = server.createAccount("eve@example.com");
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::string token = "token-" + std::to_string(attempt);
        const std::vector<nlohmann::json> replies = sentAtOnce(2, [&](int i) {
            const Login& who = i == 0 ? ann : eve;
            return server.postAs(who, "registerDevice.php",
                { { "playerID", who.playerID }, { "deviceID", token }, { "platform", "1" }, { "deviceType", "Pixel" },
                    { "appBundle", "com.tarrowind.game" }, { "deviceSecret", accounts::randomHex(16) } });
        });
        store::Database db(server.databasePath());
        auto owner = db.query("SELECT player_id FROM devices WHERE token = ?", token);
        ASSERT_TRUE(owner.step()) << token;
        const std::string ownerID = owner.text(0);
        EXPECT_EQ(replies[0]["result"], ownerID == ann.playerID) << token << " " << replies[0].dump();
        EXPECT_EQ(replies[1]["result"], ownerID == eve.playerID) << token << " " << replies[1].dump();
    }
}

}
}
