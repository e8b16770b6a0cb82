/*
 * Checks two HTTP clients that share one pattern: send returns an id at once, and the outcome is
 * collected later from poll, paired with that id. CurlHttpClient talks to small servers run on
 * threads of the test itself, while ScriptedHttpClient answers from replies the test queues. A
 * reply with an error status is still a reply; isError is set when no reply came or the request
 * was refused. Ports are chosen by the system, so the tests need no fixed one free.
 */
#include "platform/CurlHttpClient.h"
#include "platform/Logger.h"
#include "platform/ScriptedHttpClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

// A one-shot HTTP server on a free loopback port: reads one request, answers it, closes.
class OneReplyServer {
public:
    // The socket is bound and listening before the constructor returns, so a client may connect at
    // once, even if the thread has not yet reached accept.
    explicit OneReplyServer(std::string reply)
        : m_reply(std::move(reply))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free one; getsockname below reads back which it was.
        address.sin_port = 0;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, because serve() uses the socket and the reply set up above.
        m_thread = std::thread([this] { serve(); });
    }
    ~OneReplyServer()
    {
        // Waits for serve() to end, which needs a client to have connected, so each test must send
        // to its server. The listening socket is closed only afterwards, as the thread may still
        // be using it.
        m_thread.join();
        ::close(m_socket);
    }
    int port() const { return m_port; }
    const std::string& received() const { return m_received; } // read only after the reply arrived

private:
    void serve()
    {
        int client = ::accept(m_socket, nullptr, nullptr);
        if (client < 0)
            return;
        char buffer[4096];
        // A request may arrive in several pieces, so reading goes on until the headers and the
        // announced body are complete, or the client closes.
        while (true) {
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            m_received.append(buffer, static_cast<size_t>(n));
            // Searches all that has arrived so far, not just the last piece, so a blank line split
            // between two reads is still found.
            size_t headerEnd = m_received.find("\r\n\r\n");
            if (headerEnd == std::string::npos)
                continue;
            size_t lengthAt = m_received.find("Content-Length: ");
            // 16 is the length of "Content-Length: ", and stoul stops at the line end after the
            // digits. Without the header the body counts as empty.
            size_t length = lengthAt == std::string::npos ? 0 : std::stoul(m_received.substr(lengthAt + 16));
            // The 4 is the blank line's own length. The login form below has 19 bytes, so the
            // request is complete at headerEnd + 23.
            if (m_received.size() >= headerEnd + 4 + length)
                break;
        }
        ::send(client, m_reply.data(), m_reply.size(), 0);
        ::close(client);
    }

    std::string m_reply;
    int m_socket { -1 };
    int m_port { 0 };
    std::string m_received;
    std::thread m_thread;
};

// Returns the first completion and drops others from the same poll, so the tests keep one request
// open at a time. After 20000 rounds it gives up with id 0 and an error reply, so a lost
// completion fails the test instead of hanging it.
std::pair<RequestId, HttpReply> waitForOne(CurlHttpClient& client)
{
    for (int i = 0; i < 20000; ++i) {
        auto done = client.poll();
        if (!done.empty())
            return done.front();
        client.wait(5);
    }
    return { 0, HttpReply { true, 0, {}, "no completion" } };
}

TEST(CurlHttp, PostsAFormToLoopbackAndCompletesOnce)
{
    OneReplyServer server("HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\n{\"ok\":true}");
    auto logger = std::make_shared<Logger>(false);
    CurlHttpClient client(logger);
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/tarrowind/login.php";
    // The form is already encoded, and the checks below expect it to arrive unchanged, with %40
    // still in it.
    RequestId id = client.send({ url, "email=a%40b.c&key=K" });
    EXPECT_TRUE(client.isWaitingOnNetwork());
    auto [doneId, reply] = waitForOne(client);
    EXPECT_EQ(doneId, id);
    EXPECT_FALSE(reply.isError) << reply.errorMessage;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "{\"ok\":true}");
    EXPECT_NE(server.received().find("POST /tarrowind/login.php"), std::string::npos);
    EXPECT_NE(server.received().find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_NE(server.received().find("\r\n\r\nemail=a%40b.c&key=K"), std::string::npos);
    // A completion is handed out once; a second poll must not repeat it.
    EXPECT_TRUE(client.poll().empty());
    EXPECT_FALSE(client.isWaitingOnNetwork());
}

TEST(CurlHttp, AnErrorPageIsAReplyAndARefusedConnectionIsAFailure)
{
    OneReplyServer server("HTTP/1.1 500 Oops\r\nContent-Length: 4\r\nConnection: close\r\n\r\noops");
    CurlHttpClient client(std::make_shared<Logger>(false));
    client.send({ "http://localhost:" + std::to_string(server.port()) + "/x", "" });
    auto [id, reply] = waitForOne(client);
    EXPECT_FALSE(reply.isError);
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.body, "oops");

    // Finds a port where nobody listens: the system assigns one, its number is noted, and the
    // socket is closed without ever listening, so the connection is refused.
    int closedPort = 0;
    {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t l = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
        closedPort = ntohs(a.sin_port);
        ::close(s);
    }
    client.send({ "http://127.0.0.1:" + std::to_string(closedPort) + "/x", "a=1" });
    auto failed = waitForOne(client).second;
    EXPECT_TRUE(failed.isError);
    EXPECT_FALSE(failed.errorMessage.empty());
}

TEST(CurlHttp, PlainHttpGoesOnlyToThisMachine)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    // https may go to any host here, plain http only to a loopback name or address.
    // "127.0.0.1.evil.example" merely starts like one, so the host has to be compared as a whole.
    const Case cases[] = {
        { "https://game.example/tarrowind", true },
        { "http://127.0.0.1:8421/tarrowind", true },
        { "http://localhost/tarrowind", true },
        { "http://[::1]:8421/tarrowind", true },
        { "http://game.example/tarrowind", false },
        { "http://127.0.0.1.evil.example/", false },
        { "ftp://127.0.0.1/x", false },
        { "file:///etc/passwd", false },
        { "not a url", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurlHttpClient::refusalFor(c.url).empty(), c.allowed) << c.url;

    auto logger = std::make_shared<Logger>(false);
    CurlHttpClient client(logger);
    RequestId id = client.send({ "http://game.example/tarrowind/login.php", "password=secret" });
    // The refusal arrives through poll like other failures, and without a wait, so callers need no
    // separate path for it.
    auto done = client.poll();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].first, id);
    EXPECT_TRUE(done[0].second.isError);
    EXPECT_FALSE(logger->contains("secret")) << "bodies are never logged";
}

TEST(ScriptedHttp, QueuedHeldAndAnsweredLater)
{
    ScriptedHttpClient http;
    // Queued outcomes go to the requests in the order of sending: a gets the reply, b the failure
    // and c the held reply, which leaves nothing for d.
    http.queueReply("first");
    http.queueFailure();
    http.queueHeldReply("held");
    RequestId a = http.send({ "u1", "b1" });
    RequestId b = http.send({ "u2", "b2" });
    RequestId c = http.send({ "u3", "b3" });
    RequestId d = http.send({ "u4", "b4" }); // nothing queued: waits
    auto first = http.poll();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].first, a);
    EXPECT_EQ(first[0].second.body, "first");
    EXPECT_EQ(first[1].first, b);
    EXPECT_TRUE(first[1].second.isError);
    // The two are c, whose reply is held, and d, which has none yet.
    EXPECT_EQ(http.unanswered(), 2u);
    EXPECT_EQ(http.releaseHeld(), 1u);
    // Requests are counted from 0 in the order sent, so 3 is d. A second answer to the same
    // request is refused.
    EXPECT_TRUE(http.answer(3, "late"));
    EXPECT_FALSE(http.answer(3, "twice"));
    auto second = http.poll();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].first, c);
    EXPECT_EQ(second[1].first, d);
    EXPECT_EQ(second[1].second.body, "late");
    ASSERT_EQ(http.requests().size(), 4u);
    EXPECT_EQ(http.requests()[2].url, "u3");
    EXPECT_EQ(http.requests()[2].body, "b3");

    // The responder builds the reply from the request itself, so nothing has to be queued for this
    // send.
    http.setResponder([](const HttpRequest& r) { return HttpReply { false, 200, "echo:" + r.body, {} }; });
    http.send({ "u5", "b5" });
    EXPECT_EQ(http.poll().at(0).second.body, "echo:b5");
}

}
