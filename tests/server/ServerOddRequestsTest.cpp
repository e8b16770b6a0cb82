// What the front answers to the odd but legal, and the plainly wrong, requests that proxies,
// balancers, health checkers and scanners send: methods, target forms, framing and the headers
// every reply carries.

#include "tests/server/EchoServer.h"
#include "tests/server/RawHttp.h"
#include "tests/server/ServerFixture.h"

#include <gmock/gmock.h>

#include <regex>

namespace servertest {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

const std::regex HTTP_DATE(R"([A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d GMT)");

class OddRequestTest : public ::testing::Test {
protected:
    std::string echoBody(const std::string& text) const { return "key=" + m_server.config().requestKey + "&text=" + text; }

    TestServer m_server { withEchoScript };
};

TEST_F(OddRequestTest, MethodsTargetsAndFramingGetTheirOwnAnswers)
{
    const std::string echo = echoBody("sent");
    const std::string echoLength = "Content-Length: " + std::to_string(echo.size()) + "\r\n\r\n" + echo;
    struct Case {
        std::string request;
        int status;
        std::string allow;    // the Allow header expected, if any
        std::string body;     // a part of the body expected
    };
    const Case cases[] = {
        // A script exists only for POST; a page for GET, HEAD and POST.
        { "GET /tarrowind/login.php HTTP/1.1\r\nHost: x\r\n\r\n", 405, "POST", R"("message":"Unknown request.")" },
        { "OPTIONS /tarrowind/login.php HTTP/1.1\r\nHost: x\r\n\r\n", 405, "POST", "" },
        { "DELETE /tarrowind HTTP/1.1\r\nHost: x\r\n\r\n", 405, "POST", "" },
        { "PUT /tarrowind/confirm.php HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405, "GET, HEAD, POST", "" },
        { "GET /tarrowind/noSuchScript.php HTTP/1.1\r\nHost: x\r\n\r\n", 404, "", "Unknown request." },
        { "BREW /tarrowind/login.php HTTP/1.1\r\nHost: x\r\n\r\n", 501, "", "" },
        // Absolute-form, as a proxy sends it.
        { "POST http://example.net/tarrowind HTTP/1.1\r\nHost: example.net\r\nContent-Length: 0\r\n\r\n", 200, "", R"({"result":true})" },
        { "POST HTTPS://example.net:8421/tarrowind/echo.php HTTP/1.1\r\nHost: x\r\n" + echoLength, 200, "", R"("text":"sent")" },
        { "GET http://example.net HTTP/1.1\r\nHost: example.net\r\n\r\n", 404, "", "" },
        // A query on a script is not read as fields.
        { "POST /tarrowind/echo.php?text=query HTTP/1.1\r\nHost: x\r\n" + echoLength, 200, "", R"("text":"sent")" },
        // Only the exact name of a script reaches it.
        { "POST /tarrowind//echo.php HTTP/1.1\r\nHost: x\r\n" + echoLength, 404, "", "" },
        { "POST /tarrowind/./echo.php HTTP/1.1\r\nHost: x\r\n" + echoLength, 404, "", "" },
        { "POST /tarrowind/x/%2e%2e/echo.php HTTP/1.1\r\nHost: x\r\n" + echoLength, 404, "", "" },
        { "POST /tarrowind/echo.php%00 HTTP/1.1\r\nHost: x\r\n" + echoLength, 404, "", "" },
        { "POST /tarrowind/Echo.php HTTP/1.1\r\nHost: x\r\n" + echoLength, 404, "", "" },
        { "POST * HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400, "", "" },
        { "POST tarrowind HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400, "", "" },
        // Heads over the limit, told apart by where they are too long.
        { "GET /tarrowind/" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414, "", "" },
        { "GET /tarrowind/a HTTP/1.1\r\nHost: x\r\nX: " + std::string(9000, 'y') + "\r\n\r\n", 431, "", "" },
        { "GET /tarrowind/a HTTP/1.1\r\nHost: x\r\n" + [] {
              std::string many;
              for (int i = 0; i < 1000; ++i)
                  many += "X-" + std::to_string(i) + ": 1\r\n";
              return many;
          }() + "\r\n",
            431, "", "" },
        // Framing a second server could read otherwise.
        { "POST /tarrowind/echo.php HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400, "", "" },
        { "POST /tarrowind HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: 0\r\n\r\n", 200, "", "" },
        { "POST /tarrowind HTTP/1.1\r\nHost: x\r\nContent-Length : 0\r\n\r\n", 400, "", "" },
        // The host asked must be named once (HTTP/1.0 may leave it out).
        { "POST /tarrowind HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 400, "", "" },
        { "POST /tarrowind HTTP/1.1\r\nHost: x\r\nHost: y\r\nContent-Length: 0\r\n\r\n", 400, "", "" },
        { "POST /tarrowind HTTP/1.0\r\nContent-Length: 0\r\n\r\n", 200, "", "" },
        { "POST /tarrowind/echo.php HTTP/1.1\r\nHost: x\r\nExpect: 200-ok\r\n" + echoLength, 417, "", "" },
    };
    for (const auto& c : cases) {
        const std::string shown = c.request.substr(0, 70);
        RawConnection connection(m_server.port());
        ASSERT_TRUE(connection.send(c.request)) << shown;
        auto reply = connection.reply();
        ASSERT_TRUE(reply) << shown;
        EXPECT_EQ(reply->status, c.status) << shown;
        EXPECT_EQ(reply->header("allow"), c.allow) << shown;
        EXPECT_THAT(reply->body, HasSubstr(c.body)) << shown;
        EXPECT_EQ(reply->header("content-type"), "application/json") << shown;
        EXPECT_TRUE(std::regex_match(reply->header("date"), HTTP_DATE)) << shown << ": " << reply->header("date");
        EXPECT_EQ(reply->header("server"), "") << shown;
    }
}

TEST_F(OddRequestTest, AHeadGetsTheHeadersOfTheGetWithoutItsBody)
{
    for (const std::string target : { "/tarrowind/confirm.php?id=1", "/tarrowind/login.php" }) {
        RawConnection get(m_server.port());
        ASSERT_TRUE(get.send("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"));
        auto got = get.reply();
        ASSERT_TRUE(got);

        RawConnection head(m_server.port());
        ASSERT_TRUE(head.send("HEAD " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        ASSERT_TRUE(head.closesWithin(5s));
        const std::string& received = head.received();
        ASSERT_THAT(received, HasSubstr("\r\n\r\n")) << target;
        EXPECT_EQ(received.substr(received.find("\r\n\r\n") + 4), "") << target;
        EXPECT_EQ(received.substr(0, 13), "HTTP/1.1 " + std::to_string(got->status) + " ") << target;
        EXPECT_THAT(received, HasSubstr("Content-Length: " + std::to_string(got->body.size()) + "\r\n")) << target;
        EXPECT_THAT(received, HasSubstr("Content-Type: " + got->header("content-type") + "\r\n")) << target;
    }
}

TEST_F(OddRequestTest, PagesNeverEchoMarkupFromTheQuery)
{
    const std::string markup = "%3Cscript%3Ealert(1)%3C%2Fscript%3E";
    for (const std::string page : { "confirm.php?id=", "GetHistory.php?email=", "GetHistory.php?message=" }) {
        auto reply = m_server.get("/tarrowind/" + page + markup);
        EXPECT_THAT(reply.body, Not(HasSubstr("<script>"))) << page;
        EXPECT_EQ(reply.contentType, "text/html; charset=utf-8") << page;
    }
}

TEST_F(OddRequestTest, ConnectionsCloseWhenAskedOrAfterABadRequest)
{
    const std::string echo = echoBody("one");
    const std::string post = "POST /tarrowind/echo.php HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(echo.size()) + "\r\n\r\n" + echo;
    const std::string post10 = "POST /tarrowind/echo.php HTTP/1.0\r\nContent-Length: " + std::to_string(echo.size()) + "\r\n";
    struct Case {
        std::string requests;
        int replies;     // answered before the connection closes, or stays open (-1: left open)
        std::string connection;   // the last reply's Connection header
    };
    const Case cases[] = {
        { post10 + "\r\n" + echo + post, 1, "close" },
        { post10 + "Connection: keep-alive\r\n\r\n" + echo, -1, "keep-alive" },
        { post + "POST /tarrowind/echo.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n" + post, 2, "close" },
        { post + post + "POST /tarrowind HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n" + post, 3, "close" },
    };
    for (const auto& c : cases) {
        RawConnection connection(m_server.port());
        ASSERT_TRUE(connection.send(c.requests));
        std::string lastConnection;
        int answered = 0;
        while (auto reply = connection.reply(2s)) {
            ++answered;
            lastConnection = reply->header("connection");
        }
        EXPECT_EQ(lastConnection, c.connection) << c.requests.substr(0, 60);
        if (c.replies < 0) {
            EXPECT_EQ(answered, 1);
            EXPECT_FALSE(connection.closesWithin(200ms));
        } else {
            EXPECT_EQ(answered, c.replies) << c.requests.substr(0, 60);
            EXPECT_TRUE(connection.closesWithin(3s));
        }
    }
}

TEST_F(OddRequestTest, AClientThatHalfClosesAfterSendingIsAnswered)
{
    const std::string echo = echoBody("half");
    RawConnection connection(m_server.port());
    ASSERT_TRUE(connection.send("POST /tarrowind/echo.php HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(echo.size()) + "\r\n\r\n" + echo));
    ASSERT_TRUE(connection.shutdownWrite());
    auto reply = connection.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, R"({"result":true,"text":"half"})");
    EXPECT_TRUE(connection.closesWithin(3s));
}

}
}
