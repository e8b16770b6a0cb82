// Password guesses: limited per e-mail address and per client address over every way of signing in,
// and an address no account has answers after the same work as one that exists.

#include "tests/server/ServerFixture.h"

#include "server/accounts/AccountScripts.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace servertest {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;

const json WRONG = { { "result", false }, { "message", "The email address or password is not correct." } };

json throttled(const std::string& wait)
{
    return { { "result", false },
        { "message", "Too many wrong passwords were tried for this address.  Please try again in " + wait + "." } };
}

class LoginThrottleTest : public ServerTest { };

TEST_F(LoginThrottleTest, FiveWrongPasswordsLockTheAddressForFifteenMinutes)
{
    m_server.createAccount("ann@example.com", "right");
    for (int guess = 0; guess < 5; ++guess)
        EXPECT_EQ(m_server.logIn("ann@example.com", "guess" + std::to_string(guess)), WRONG) << guess;
    // Even the right password waits, and the address is the same in any case.
    EXPECT_EQ(m_server.logIn("ann@example.com", "right"), throttled("15 minutes"));
    m_server.clock().advance(14 * 60 + 1);
    EXPECT_EQ(m_server.logIn("ANN@example.com", "right"), throttled("1 minute"));
    m_server.clock().advance(59);
    EXPECT_EQ(m_server.logIn("ann@example.com", "right")["result"], true);

    // Refused attempts did not count: one more wrong guess leaves one failure in the window.
    EXPECT_EQ(m_server.logIn("ann@example.com", "wrong"), WRONG);
    EXPECT_EQ(m_server.logIn("ann@example.com", "right")["result"], true);
}

TEST_F(LoginThrottleTest, RightPasswordsNeverCountAndOtherAddressesAreNotHeldUp)
{
    m_server.createAccount("ann@example.com", "right");
    m_server.createAccount("bob@example.com", "right");
    for (int login = 0; login < 8; ++login)
        ASSERT_EQ(m_server.logIn("ann@example.com", "right")["result"], true) << login;
    for (int guess = 0; guess < 5; ++guess)
        m_server.logIn("nobody@example.com", "guess");
    // An address no account has is held up exactly like one that exists.
    EXPECT_EQ(m_server.logIn("nobody@example.com", "guess"), throttled("15 minutes"));
    EXPECT_EQ(m_server.logIn("bob@example.com", "right")["result"], true);
}

TEST_F(LoginThrottleTest, GuessesSentAtOnceCannotPassTheLimitTogether)
{
    m_server.createAccount("ann@example.com", "right");
    std::vector<json> replies(12);
    std::vector<std::thread> senders;
    for (size_t i = 0; i < replies.size(); ++i)
        senders.emplace_back([&, i] { replies[i] = m_server.logIn("ann@example.com", "guess" + std::to_string(i)); });
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_EQ(std::count(replies.begin(), replies.end(), WRONG), 5);
    EXPECT_EQ(std::count(replies.begin(), replies.end(), throttled("15 minutes")), 7);
}

TEST(LoginThrottleByClient, OneClientAddressMayFailTwentyTimesOverAnyAddresses)
{
    // login.php as the front hands it the client's address.
    TestServer server([](http::ServerSetup& setup) {
        setup.scripts["login.php"] = [](const http::Form& form, http::RequestContext& context) {
            context.peer = form.get("peer");
            return accounts::login(form, context);
        };
    });
    server.createAccount("ann@example.com", "right");
    auto logIn = [&](const std::string& peer, const std::string& email, const std::string& password) {
        return server.post("login.php", { { "email", email }, { "password", server.digest(password) }, { "peer", peer } });
    };
    for (int guess = 0; guess < 20; ++guess)
        EXPECT_EQ(logIn("203.0.113.7", "user" + std::to_string(guess) + "@example.com", "guess"), WRONG) << guess;
    auto refused = logIn("203.0.113.7", "ann@example.com", "right");
    EXPECT_EQ(refused["message"], "Too many wrong passwords were tried from your network.  Please try again in 15 minutes.");
    EXPECT_EQ(logIn("198.51.100.2", "ann@example.com", "right")["result"], true);
    server.clock().advance(15 * 60);
    EXPECT_EQ(logIn("203.0.113.7", "ann@example.com", "right")["result"], true);
}

// Wrong passwords for an address that exists and for addresses that do not, with enough PBKDF2 work to
// tell them apart; the clock moves past the throttle's window between tries.
TEST(LoginTiming, AnUnknownAddressTakesAboutAsLongAsAKnownOne)
{
    TestServer server([](http::ServerSetup& setup) { setup.config.pbkdf2Iterations = 20000; });
    server.createAccount("ann@example.com", "right");
    const std::string digest = server.digest("wrong");
    auto timed = [&](const std::string& email) {
        server.clock().advance(15 * 60);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(server.post("login.php", { { "email", email }, { "password", digest } }), WRONG);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> known, unknown;
    for (int round = 0; round < 9; ++round) {
        known.push_back(timed("ann@example.com"));
        unknown.push_back(timed("nobody" + std::to_string(round) + "@example.com"));
    }
    auto median = [](std::vector<double> times) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    };
    const double ratio = median(unknown) / median(known);
    EXPECT_GT(ratio, 0.5) << "known " << median(known) << " s, unknown " << median(unknown) << " s";
    EXPECT_LT(ratio, 2.0) << "known " << median(known) << " s, unknown " << median(unknown) << " s";
}

}
}
