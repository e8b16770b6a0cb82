// Password guesses: limited per e-mail address and per client address over every way of signing in,
// and an address no account has answers after the same work as one that exists.

#include "tests/server/RawHttp.h"
#include "tests/server/ServerFixture.h"

#include "BuildSettings.h"
#include "server/http/ClientAddress.h"

#include "server/accounts/AccountScripts.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace servertest {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;

// Compared as a whole reply, so an address without an account must get exactly the same fields and
// text as a wrong password for a real one.
const json WRONG = { { "result", false }, { "message", "The email address or password is not correct." } };

// The wait is given in minutes, rounded up: with 59 seconds left the text says "1 minute".
json throttled(const std::string& wait)
{
    return { { "result", false },
        { "message", "Too many wrong passwords were tried for this address.  Please try again in " + wait + "." } };
}

class LoginThrottleTest : public ServerTest { };

// The lock lasts 15 * 60 = 900 seconds. After 14 * 60 + 1 = 841 of them 59 are left, and after 59
// more the address is free at exactly 900, not one second later. The sign-in with capitals in
// between shows that the count is kept for the address without regard to case.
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
    // Eight is more than the limit of five, so a sign-in that used up a try even when it succeeded
    // would fail here.
    for (int login = 0; login < 8; ++login)
        ASSERT_EQ(m_server.logIn("ann@example.com", "right")["result"], true) << login;
    for (int guess = 0; guess < 5; ++guess)
        m_server.logIn("nobody@example.com", "guess");
    // An address no account has is held up exactly like one that exists.
    EXPECT_EQ(m_server.logIn("nobody@example.com", "guess"), throttled("15 minutes"));
    // Bob signs in from the same client as the five failures, which holds because the limit per
    // client is higher than the one per e-mail address.
    EXPECT_EQ(m_server.logIn("bob@example.com", "right")["result"], true);
}

// Checking the count and taking a try have to be one step in the server. If they were apart,
// several of the twelve requests could read a count below five before any of them was added, and
// more than five would be told the password is wrong.
TEST_F(LoginThrottleTest, GuessesSentAtOnceCannotPassTheLimitTogether)
{
    m_server.createAccount("ann@example.com", "right");
    // Sized before the threads start, so each thread writes its own element and the vector never
    // moves. That is why no lock is needed, and why the replies are read only after the joins.
    std::vector<json> replies(12);
    std::vector<std::thread> senders;
    // The index is captured by value because the loop changes it while the threads are running.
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
        // Takes the client's address from a form field, so one test process can play clients on
        // several networks. The real login then runs on the changed context.
        setup.scripts["login.php"] = [](const http::Form& form, http::RequestContext& context) {
            context.peer = form.get("peer");
            return accounts::login(form, context);
        };
    });
    server.createAccount("ann@example.com", "right");
    auto logIn = [&](const std::string& peer, const std::string& email, const std::string& password) {
        return server.post("login.php", { { "email", email }, { "password", server.digest(password) }, { "peer", peer } });
    };
    // Each guess names another e-mail address, so no address gets near its own limit of five and
    // only the count per client can cause the refusal that follows.
    for (int guess = 0; guess < 20; ++guess)
        EXPECT_EQ(logIn("203.0.113.7", "user" + std::to_string(guess) + "@example.com", "guess"), WRONG) << guess;
    // Ann's address has no failures and the password is right, so this refusal can only come from
    // the client's count. The next sign-in, for the same account from another client, goes
    // through.
    auto refused = logIn("203.0.113.7", "ann@example.com", "right");
    EXPECT_EQ(refused["message"], "Too many wrong passwords were tried from your network.  Please try again in 15 minutes.");
    EXPECT_EQ(logIn("198.51.100.2", "ann@example.com", "right")["result"], true);
    server.clock().advance(15 * 60);
    EXPECT_EQ(logIn("203.0.113.7", "ann@example.com", "right")["result"], true);
}

// A login sent straight to the front, as a client or a front end before the server would send it.
json logInThroughFront(const TestServer& server, const std::string& email, const std::string& password,
    const std::string& forwardedFor = "")
{
    // The request is built by hand, so the body has to carry the request key and the version
    // itself. The password travels as its digest, as in the other sign-ins.
    const std::string body = formBody({ { "email", email }, { "password", server.digest(password) },
        { "key", server.config().requestKey }, { "version", std::to_string(buildsettings::VERSION) } });
    RawConnection connection(server.port());
    // An empty forwardedFor leaves the header out altogether rather than sending it blank.
    connection.send("POST /tarrowind/login.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        + (forwardedFor.empty() ? "" : "X-Forwarded-For: " + forwardedFor + "\r\n")
        + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size())
        + "\r\n\r\n" + body);
    std::optional<RawReply> reply = connection.reply();
    // No reply gives a null value, and a body that is not JSON gives a discarded one instead of an
    // exception. Neither equals an expected reply, so the comparison fails.
    return reply ? json::parse(reply->body, nullptr, false) : json();
}

const char* const FROM_YOUR_NETWORK
    = "Too many wrong passwords were tried from your network.  Please try again in 15 minutes.";

TEST(LoginThrottleByClient, TheFrontCountsTheConnectionsAddressAndIgnoresAForwardedOneFromAnUntrustedClient)
{
    TestServer server;
    server.createAccount("ann@example.com", "right");
    for (int guess = 0; guess < 20; ++guess) {
        // A client naming a new address each time in the header it may write itself.
        const std::string spoofed = "203.0.113." + std::to_string(guess + 1);
        EXPECT_EQ(logInThroughFront(server, "user" + std::to_string(guess) + "@example.com", "guess", spoofed), WRONG);
    }
    EXPECT_EQ(logInThroughFront(server, "ann@example.com", "right", "198.51.100.2")["message"], FROM_YOUR_NETWORK);
}

TEST(LoginThrottleByClient, BehindATrustedFrontEndEachForwardedClientIsCountedApart)
{
    TestServer server([](http::ServerSetup& setup) { setup.config.trustedProxies = { "127.0.0.1" }; });
    server.createAccount("ann@example.com", "right");
    // What a client wrote in the header before the front end added its address does not count.
    for (int guess = 0; guess < 20; ++guess)
        EXPECT_EQ(logInThroughFront(server, "user" + std::to_string(guess) + "@example.com", "guess",
                      "10.9.9." + std::to_string(guess) + ", 203.0.113.7"),
            WRONG);
    EXPECT_EQ(logInThroughFront(server, "ann@example.com", "right", "203.0.113.7")["message"], FROM_YOUR_NETWORK);
    EXPECT_EQ(logInThroughFront(server, "ann@example.com", "right", "198.51.100.2")["result"], true);
}

TEST(ClientAddress, IsTheConnectionsUnlessATrustedFrontEndNamesAnother)
{
    struct Case {
        const char* peer;
        std::vector<const char*> forwardedFor; // one header each
        std::vector<std::string> trusted;
        const char* client;
    };
    // Without trust in the peer the header is ignored, and with trust a missing or unreadable one
    // falls back to the peer. Two headers count as one list in their order. An IPv4 address
    // written in IPv6 form and capitals in IPv6 are brought to one spelling, so a client is not
    // counted under several.
    const std::vector<Case> cases {
        { "192.0.2.1", {}, {}, "192.0.2.1" },
        { "192.0.2.1", { "203.0.113.7" }, {}, "192.0.2.1" },
        { "10.0.0.5", { "203.0.113.7" }, { "10.0.0.5" }, "203.0.113.7" },
        { "10.0.0.5", { "1.1.1.1, 203.0.113.7" }, { "10.0.0.5" }, "203.0.113.7" },
        { "10.0.0.5", { "203.0.113.7 ,10.0.0.6" }, { "10.0.0.5", "10.0.0.6" }, "203.0.113.7" },
        { "10.0.0.5", { "203.0.113.7", "10.0.0.6" }, { "10.0.0.5", "10.0.0.6" }, "203.0.113.7" },
        { "10.0.0.5", { "not an address" }, { "10.0.0.5" }, "10.0.0.5" },
        { "10.0.0.5", {}, { "10.0.0.5" }, "10.0.0.5" },
        { "10.0.0.5", { "::ffff:203.0.113.7" }, { "10.0.0.5" }, "203.0.113.7" },
        { "10.0.0.5", { "2001:DB8::1" }, { "10.0.0.5" }, "2001:db8::1" },
    };
    for (const Case& each : cases) {
        http::HttpRequest request;
        request.peer = each.peer;
        // Headers are added in the order of the case, which matters where the trusted address
        // stands in the second one.
        for (const char* header : each.forwardedFor)
            request.headers.emplace_back("x-forwarded-for", header);
        EXPECT_EQ(http::clientAddress(request, each.trusted), each.client)
            << each.peer << " " << (each.forwardedFor.empty() ? "" : each.forwardedFor.back());
    }
}

// Wrong passwords for an address that exists and for addresses that do not, with enough PBKDF2 work to
// tell them apart; the clock moves past the throttle's window between tries.
TEST(LoginTiming, AnUnknownAddressTakesAboutAsLongAsAKnownOne)
{
    TestServer server([](http::ServerSetup& setup) { setup.config.pbkdf2Iterations = 20000; });
    server.createAccount("ann@example.com", "right");
    // Worked out once, ahead of the measuring, so the hashing on the client's side is not part of
    // the times.
    const std::string digest = server.digest("wrong");
    // The clock that is advanced belongs to the server, while steady_clock measures real time.
    // Without the advance Ann's sixth wrong try would be refused by the throttle instead of
    // answered with WRONG.
    auto timed = [&](const std::string& email) {
        server.clock().advance(15 * 60);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(server.post("login.php", { { "email", email }, { "password", digest } }), WRONG);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> known, unknown;
    // Known and unknown addresses take turns, so a change in the machine's load touches both
    // series alike.
    for (int round = 0; round < 9; ++round) {
        known.push_back(timed("ann@example.com"));
        unknown.push_back(timed("nobody" + std::to_string(round) + "@example.com"));
    }
    // Takes a copy because nth_element reorders the values. Of nine times it returns the one at
    // index 4, the fifth smallest, so a few slow requests do not move the result. The list must
    // not be empty.
    auto median = [](std::vector<double> times) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    };
    // The bounds are wide to allow for noise: if a known address takes 10 ms, an unknown one may
    // take between 5 and 20. An answer given without the PBKDF2 work would push the ratio towards
    // 0.
    const double ratio = median(unknown) / median(known);
    EXPECT_GT(ratio, 0.5) << "known " << median(known) << " s, unknown " << median(unknown) << " s";
    EXPECT_LT(ratio, 2.0) << "known " << median(known) << " s, unknown " << median(unknown) << " s";
}

}
}
