// The HTTP front on the wire: requests as bytes arrive, pipelining, slow clients, what the log
// keeps, and the headers a script never acts on.

#include "tests/server/EchoServer.h"
#include "tests/server/RawHttp.h"
#include "tests/server/ServerFixture.h"

#include "server/http/RequestReader.h"

#include <gmock/gmock.h>

#include <thread>

namespace servertest {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// Tests the request reader on its own, then a live server over raw sockets. The reading test
// passes literal bytes through readRequest, which needs no server and returns what the reader
// took, whether it finished and the request it built. The FrontTest cases get a new TestServer
// each, build requests as text with post, and send them through RawConnection whole, in pieces or
// with faults put in. Replies, closings and the server's in-process log are then compared. The log
// is read only once the requests it should show have been answered or cut off.
struct Read {
    http::HttpRequest request;
    // Bytes the reader consumed, so the next request on the same connection would start at this
    // offset.
    size_t used { 0 };
    // While this is false the request is still default-constructed and says nothing about the
    // input.
    bool done { false };
};

// Feeds all at once, or a byte at a time; both must read the same.
Read readRequest(const std::string& bytes, bool byteByByte)
{
    http::RequestReader reader;
    Read read;
    if (byteByByte) {
        // Stopping as soon as the reader is done keeps bytes of a following request out of it. The
        // loop relies on feed taking the byte whenever the request is unfinished; a return of 0
        // there would spin forever.
        while (read.used < bytes.size() && !reader.isDone())
            read.used += reader.feed(std::string_view(bytes).substr(read.used, 1));
    } else {
        read.used = reader.feed(bytes);
    }
    read.done = reader.isDone();
    // A request is taken only from a finished reader; a partial one is reported through done
    // alone.
    if (read.done)
        read.request = reader.take();
    return read;
}

TEST(RequestReading, ReadsFramingAndRefusesWhatIsAmbiguousOrTooLarge)
{
    // 71680 bytes: over the body limit, yet read through to the end and dropped, unlike the
    // declared 2000000 below, which is refused at its head.
    const std::string big(70 * 1024, 'x');
    struct Case {
        std::string bytes;
        int failure;             // -1: not complete yet
        std::string body;
        std::string next;        // what is left for the next request
    };
    // In the chunked case, "3;x=y" means three bytes with an extension that is ignored, "2" adds
    // "de", and the trailer "T: 1" is consumed, giving "abcde" with X left over. The second case
    // shows that a blank line before the request and bare line feeds are tolerated, whereas two
    // differing lengths, or a length together with chunking, are refused because the end of the
    // body would be ambiguous.
    const Case cases[] = {
        { "POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET", 0, "abc", "GET" },
        { "\r\nGET /a?b=1 HTTP/1.0\n\n", 0, "", "" },
        { "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n2\r\nde\r\n0\r\nT: 1\r\n\r\nX", 0, "abcde", "X" },
        { "POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", -1, "", "" },
        { "POST /a HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413, "", "" },
        { "POST /a HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n", 413, "", "" },
        { "POST /a HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400, "", "" },
        { "POST /a HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400, "", "" },
        { "POST /a HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400, "", "" },
        { "POST /a HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 400, "", "" },
        { "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400, "", "" },
        { "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcX\r\n", 400, "", "" },
        { "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\n", 413, "", "" },
        { "BREW /a HTTP/1.1\r\n\r\n", 501, "", "" },
        { "GET /a HTTP/2.0\r\n\r\n", 400, "", "" },
        { "GET /a\x1b[2J HTTP/1.1\r\n\r\n", 400, "", "" },
        { "GET /a HTTP/1.1\r\n folded\r\n\r\n", 400, "", "" },
        { "GET /a HTTP/1.1\r\nX: " + std::string(9000, 'y') + "\r\n\r\n", 431, "", "" },
        { "POST /a HTTP/1.1\r\nContent-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big + "N", 0, "", "N" },
    };
    for (const auto& c : cases) {
        for (bool byteByByte : { false, true }) {
            Read read = readRequest(c.bytes, byteByByte);
            // Sixty bytes identify the case without printing the 70 KB body in a failure message.
            std::string shown = c.bytes.substr(0, 60) + (byteByByte ? " (byte by byte)" : "");
            // A refused request counts as finished too; only -1 leaves the reader waiting for more
            // bytes.
            EXPECT_EQ(read.done, c.failure >= 0) << shown;
            if (!read.done)
                continue;
            EXPECT_EQ(read.request.failure, c.failure) << shown;
            EXPECT_EQ(read.request.body, c.body) << shown;
            // After a refusal there is no dependable start of a next request, so the leftover is
            // compared for accepted ones only.
            if (c.failure == 0) {
                EXPECT_EQ(c.bytes.substr(read.used), c.next) << shown;
            }
        }
    }
    // Picks the oversized case by position, so that case has to stay last in the table.
    Read tooLarge = readRequest(cases[std::size(cases) - 1].bytes, false);
    // An oversized body that was read to its end has failure 0 and an empty body; this flag is
    // what tells it from a request without a body.
    EXPECT_TRUE(tooLarge.request.bodyTooLarge);
    // The path is percent-decoded, so %2E becomes a dot, but its plus sign stays. The query is
    // kept raw for the form decoding. HTTP/1.0 closes by default, so here the header alone asks
    // for keep-alive, in mixed case.
    Read query = readRequest("GET /tarrowind/a%2Eb+c?x=1+2 HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", false);
    EXPECT_EQ(query.request.path, "/tarrowind/a.b+c");
    EXPECT_EQ(query.request.query, "x=1+2");
    EXPECT_TRUE(query.request.wantsKeepAlive());
    EXPECT_FALSE(readRequest("GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false).request.wantsKeepAlive());
}

// A server with an echo script and short time bounds.
class FrontTest : public ::testing::Test {
protected:
    // The fields must already be form-encoded, and each extra header must end with its own line
    // break, because the text is pasted in directly before Content-Length. The length counts the
    // key as well as the fields.
    std::string post(const std::string& script, const std::string& fields, const std::string& extraHeaders = "")
    {
        std::string body = "key=" + m_server.config().requestKey + "&" + fields;
        return "POST /tarrowind/" + script + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n" + extraHeaders
            + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    // GoogleTest constructs the fixture anew for each test, so connections and log lines of one
    // test can't show up in another.
    TestServer m_server { withEchoScript };
};

TEST_F(FrontTest, PipelinedRequestsAreEachAnsweredInOrder)
{
    std::string chunkedBody = "key=" + m_server.config().requestKey + "&text=chunked";
    std::string chunked = "POST /tarrowind/echo.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    char size[16];
    // Chunk sizes are hexadecimal. The last five bytes, "unked", go into a second chunk, which
    // splits the value "chunked" after "ch"; the echo is right only if the chunks are joined
    // before the form is decoded.
    std::snprintf(size, sizeof size, "%zx", chunkedBody.size() - 5);
    chunked += std::string(size) + "\r\n" + chunkedBody.substr(0, chunkedBody.size() - 5) + "\r\n5\r\n" + chunkedBody.substr(chunkedBody.size() - 5) + "\r\n0\r\n\r\n";

    RawConnection connection(m_server.port());
    // All six requests leave in one send before any reply is read, so the server has to find each
    // boundary itself. The 404 and the chunked body in between must not put it out of step.
    ASSERT_TRUE(connection.send(post("echo.php", "text=one") + "GET /tarrowind/nothing.php HTTP/1.1\r\nHost: x\r\n\r\n" + chunked
        + post("echo.php", "text=two") + "POST /tarrowind HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n" + post("echo.php", "text=three")));
    // Same order as sent: replies carry nothing that ties them to a request except their position.
    std::vector<std::pair<int, std::string>> expected {
        { 200, R"({"result":true,"text":"one"})" },
        { 404, R"({"result":false,"message":"Unknown request."})" },
        { 200, R"({"result":true,"text":"chunked"})" },
        { 200, R"({"result":true,"text":"two"})" },
        { 200, R"({"result":true})" },
        { 200, R"({"result":true,"text":"three"})" },
    };
    for (const auto& [status, body] : expected) {
        auto reply = connection.reply();
        ASSERT_TRUE(reply) << "no reply for " << body;
        EXPECT_EQ(reply->status, status);
        EXPECT_EQ(reply->body, body);
        EXPECT_EQ(reply->header("content-type"), "application/json");
    }
    // The connection stays open for more.
    ASSERT_TRUE(connection.send(post("echo.php", "text=after")));
    auto after = connection.reply();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->body, R"({"result":true,"text":"after"})");
}

TEST_F(FrontTest, ABodyAwaitingContinueIsAskedFor)
{
    RawConnection connection(m_server.port());
    std::string request = post("echo.php", "text=waited", "Expect: 100-continue\r\n");
    // The 4 takes in the blank line that ends the head, so the first send holds no byte of the
    // body.
    size_t headEnd = request.find("\r\n\r\n") + 4;
    ASSERT_TRUE(connection.send(request.substr(0, headEnd)));
    // The pause gives the interim answer time to arrive while the body is still held back; a
    // server that silently waited for the body would fail the next check.
    EXPECT_FALSE(connection.closesWithin(300ms));
    EXPECT_THAT(connection.received(), HasSubstr("HTTP/1.1 100 Continue\r\n\r\n"));
    ASSERT_TRUE(connection.send(request.substr(headEnd)));
    auto reply = connection.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, R"({"result":true,"text":"waited"})");
}

TEST_F(FrontTest, RangeIsIgnoredAndMultipartRefusedOnScripts)
{
    RawConnection connection(m_server.port());
    // If the range were honoured, the reply would be a 206 with only the first five bytes of the
    // JSON.
    ASSERT_TRUE(connection.send(post("echo.php", "text=whole", "Range: bytes=0-4\r\n")));
    auto whole = connection.reply();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, R"({"result":true,"text":"whole"})");

    // The answer is 400 rather than the 403 for a bad key, so the kind of body is judged before
    // the key.
    auto multipart = m_server.postBody("/tarrowind/login.php", "--b\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\nx\r\n--b--\r\n",
        "multipart/form-data; boundary=b");
    EXPECT_EQ(multipart.status, 400);
    EXPECT_EQ(multipart.contentType, "application/json");
    EXPECT_EQ(multipart.json(), nlohmann::json({ { "result", false }, { "message", "The request could not be read." } }));
}

TEST_F(FrontTest, TheLogNeverShowsBodyBytesOrControlBytes)
{
    const std::string secret = "SESSIONSECRET0123456789abcdef";
    // A declared length shorter than the body: the rest is read as the next request, and refused.
    std::string outOfStep = "POST /tarrowind/echo.php HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nkey=session=" + secret + "&key="
        + m_server.config().requestKey + " /x HTTP/1.1\r\n\r\n";
    RawConnection first(m_server.port());
    ASSERT_TRUE(first.send(outOfStep));
    // Once the connection is closed the server has dealt with both parts, so the log can be read
    // later without racing it.
    EXPECT_TRUE(first.closesWithin(5s));
    RawConnection second(m_server.port());
    ASSERT_TRUE(second.send("\x1b]0;owned\x07\x1b[2J /tarrowind/\x1b[31mecho.php HTTP/1.1\r\n\r\n"));
    EXPECT_TRUE(second.closesWithin(5s));
    RawConnection third(m_server.port());
    ASSERT_TRUE(third.send("GET /tarrowind/a%1b%5b2Jb%0a HTTP/1.1\r\nHost: x\r\n\r\n"));
    auto refused = third.reply();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 404);

    std::string log = m_server.log();
    EXPECT_THAT(log, HasSubstr("POST echo.php 403 "));
    // A request line that could not be read is logged with dashes for method and script, so none
    // of its bytes are copied.
    EXPECT_THAT(log, HasSubstr("- - 400 "));
    EXPECT_THAT(log, Not(HasSubstr(m_server.config().requestKey)));
    EXPECT_THAT(log, Not(HasSubstr("session=")));
    // Allows line feeds and the printable range 0x20 to 0x7e. Bytes from 0x80 up fail whether char
    // is signed or not.
    for (char c : log)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "byte " << int(static_cast<unsigned char>(c));
    // %1b and %0a decode to control bytes and are each written as a question mark; %5b is an
    // ordinary bracket and stays.
    EXPECT_THAT(log, HasSubstr("GET a?[2Jb? 404 "));
}

TEST_F(FrontTest, ASlowClientIsCutOffAtTheBoundWhileOthersAreServed)
{
    std::string request = post("echo.php", "text=slow");
    RawConnection slow(m_server.port());
    // Opened before the slow request begins, so that it has been silent for the whole time when it
    // is used at the end.
    RawConnection idle(m_server.port());
    auto start = std::chrono::steady_clock::now();
    bool cut = false;
    for (size_t i = 0; i < request.size() && !cut; ++i) {
        // Each byte is followed by a watch of up to 100 ms. The request has well over 100 bytes,
        // so sending it all would take more than ten seconds: steady progress must not extend the
        // bound. A failed send also means the server has closed.
        cut = !slow.send(request.substr(i, 1)) || slow.closesWithin(100ms);
        // Meanwhile another client is answered at once.
        if (i == 3) {
            // By the fourth byte the slow request is only a few tenths of a second old, so it is
            // still pending while this one is served.
            EXPECT_EQ(m_server.post("echo.php", { { "text", "quick" } })["text"], "quick");
        }
    }
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(cut || slow.closesWithin(2s));
    // The lower limit catches a server that cuts a client off too early, for instance at the first
    // gap between bytes.
    EXPECT_GE(took, 900ms);
    EXPECT_EQ(slow.received(), "") << "cut off without a reply";
    EXPECT_THAT(m_server.log(), HasSubstr("- - 408 "));

    // An idle connection is not reading a request: within its own bound it is still served.
    ASSERT_TRUE(idle.send(post("echo.php", "text=idle")));
    auto reply = idle.reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, R"({"result":true,"text":"idle"})");
    EXPECT_TRUE(idle.closesWithin(5s)) << "an idle connection ends at its bound";
}

TEST_F(FrontTest, BodiesOverTheLimitAreRefusedAndOnlyReadOnesKeepTheConnection)
{
    std::string key = "key=" + m_server.config().requestKey;
    struct Case {
        std::string request;
        int status;
        bool staysOpen;
    };
    // 40960 bytes, which is a000 in hexadecimal. One such chunk fits the limit, two make 81920 and
    // exceed it.
    std::string chunk(40 * 1024, 'x');
    // What decides staysOpen is whether the body's end was reached. The chunked body is read to
    // its last chunk, so the next request can follow. With a length of 5000000 the body is never
    // read, and bytes arriving later would be mistaken for a request, so the connection must
    // close. The HTTP/1.0 case is framed correctly but did not ask for keep-alive, and its empty
    // body has no key, hence 403.
    const Case cases[] = {
        { "POST /tarrowind/echo.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n a000\r\n" + chunk + "\r\na000\r\n" + chunk + "\r\n0\r\n\r\n", 413, true },
        { "POST /tarrowind/echo.php HTTP/1.1\r\nHost: x\r\nContent-Length: 5000000\r\n\r\n", 413, false },
        { "POST /tarrowind/echo.php HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n", 400, false },
        { "POST /tarrowind/echo.php HTTP/1.0\r\nContent-Length: 0\r\n\r\n", 403, false },
    };
    for (const auto& c : cases) {
        RawConnection connection(m_server.port());
        ASSERT_TRUE(connection.send(c.request));
        auto reply = connection.reply();
        ASSERT_TRUE(reply) << c.request.substr(0, 60);
        EXPECT_EQ(reply->status, c.status) << c.request.substr(0, 60);
        EXPECT_EQ(reply->header("content-type"), "application/json");
        EXPECT_EQ(reply->header("connection"), c.staysOpen ? "keep-alive" : "close");
        // For an open connection, 200 ms without a close is the proof; for a closing one, 3 s is
        // just the longest wait.
        EXPECT_EQ(connection.closesWithin(c.staysOpen ? 200ms : 3s), !c.staysOpen) << c.request.substr(0, 60);
    }
}

}
}
