// The HTTP surface: routing, the request key, bodies, JSON on every reply, the request log.

#include "tests/server/ServerFixture.h"

#include "server/http/Form.h"
#include "server/http/ServerOptions.h"

#include <gmock/gmock.h>
#include <httplib.h>

#include <stdexcept>

namespace servertest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Checks what clients and operators meet at the server's edge: form decoding, routing, the request
// key, the body limit, error replies, the log and the startup settings. Form decoding, the command
// line and the config are tested by direct calls on literal text, the rest by requests to an
// in-process server. Requests sent with post get the key added and yield only the JSON, so tests
// that care about status, content type or exact bytes use postBody and write the key themselves.
// Scripts that fail on purpose have to be added before the server starts, so that test builds its
// own.
TEST(FormDecoding, FollowsTheStandardRules)
{
    struct Case {
        const char* body;
        const char* name;
        const char* value;
    };
    // A plus becomes a space but %2B becomes a plus, so pluses have to be replaced before escapes
    // are decoded; the other way round "a%2Bb" would end as "a b". An escape that is cut short or
    // not hexadecimal, such as %4 or %G1, stays as typed. Only the first equals sign separates
    // name from value, and the last of two equal names wins.
    const Case cases[] = {
        { "a=1&b=2", "b", "2" },
        { "alias=Joe%27s+2+cards%0D%0A", "alias", "Joe's 2 cards\r\n" },
        { "email=a%2Bb%40c%2Ecc", "email", "a+b@c.cc" },
        { "x=%C3%BC", "x", "\xC3\xBC" },
        { "x=100%", "x", "100%" },
        { "x=%4", "x", "%4" },
        { "x=%G1", "x", "%G1" },
        { "x=%e2%82%ac", "x", "\xE2\x82\xAC" },
        { "x=a=b", "x", "a=b" },
        { "x=1&x=2", "x", "2" },
        { "&&x=&", "x", "" },
        { "flag", "flag", "" },
        { "na%6De=v", "name", "v" },
    };
    for (const auto& c : cases) {
        auto form = http::Form::decode(c.body);
        // Needed beside the value check because get returns an empty text for an absent name as
        // well, which would hide a lost "flag" or "x=".
        EXPECT_TRUE(form.has(c.name)) << c.body;
        EXPECT_EQ(form.get(c.name), c.value) << c.body;
    }
    EXPECT_FALSE(http::Form::decode("a=1").has("b"));
    EXPECT_EQ(http::Form::decode("a=1").get("b"), "");
}

TEST_F(ServerTest, BaseAnswersAnyPostWithJson)
{
    for (const char* path : { "/tarrowind", "/tarrowind/" }) {
        // Neither body holds a key: the base path answers without one, unlike the scripts.
        for (const char* body : { "", "anything=at&all" }) {
            auto reply = m_server.postBody(path, body);
            EXPECT_EQ(reply.status, 200) << path;
            EXPECT_EQ(reply.contentType, "application/json");
            EXPECT_EQ(reply.json(), nlohmann::json({ { "result", true } }));
        }
    }
}

TEST_F(ServerTest, EveryRefusalIsJson)
{
    // Sent wherever a POST should fail for another reason, so that a 403 can't stand in for the
    // expected status.
    std::string key = "key=" + m_server.config().requestKey;
    struct Case {
        const char* method;
        std::string path;
        std::string body;
        int status;
        const char* message;
    };
    // An unknown script is 404, but a known one asked for with GET is 405, although both carry the
    // same message. The last case has the right key and fails on its size alone.
    const Case cases[] = {
        { "POST", "/tarrowind/noSuchScript.php", key, 404, "Unknown request." },
        { "POST", "/tarrowind/login.php", "email=a%40b.cc", 403, "This app may not use the game server.  Please update it." },
        { "POST", "/tarrowind/login.php", "key=WRONGKEY0000000", 403, "This app may not use the game server.  Please update it." },
        { "POST", "/elsewhere", key, 404, "Unknown request." },
        { "GET", "/tarrowind/login.php", "", 405, "Unknown request." },
        { "GET", "/tarrowind", "", 405, "Unknown request." },
        { "POST", "/tarrowind/login.php", key + "&pad=" + std::string(70 * 1024, 'x'), 413, "The request is too large." },
    };
    for (const auto& c : cases) {
        auto reply = std::string(c.method) == "GET" ? m_server.get(c.path) : m_server.postBody(c.path, c.body);
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path;
        EXPECT_EQ(reply.contentType, "application/json") << c.path;
        auto json = reply.json();
        // The default is true, so a reply without a "result" fails here as well; likewise a
        // missing message can't match below.
        EXPECT_EQ(json.value("result", true), false) << reply.body;
        EXPECT_EQ(json.value("message", ""), c.message) << reply.body;
    }
}

TEST_F(ServerTest, ReadsBodiesAboveEightKilobytes)
{
    // A long field reaches the script, which judges it like any other value.
    auto reply = m_server.post("login.php", { { "email", std::string(20 * 1024, 'a') + "@b.cc" }, { "password", "x" } });
    // This is the login script's own answer to a wrong login, so the 20 KB field passed the size
    // limit and the key check.
    EXPECT_EQ(reply["message"], "The email address or password is not correct.");
}

TEST_F(ServerTest, KeepsServingAfterATooLargeBody)
{
    httplib::Client client("127.0.0.1", m_server.port());
    // With keep-alive the second request can follow on the same connection, where any unread rest
    // of the large body would be taken for its request line.
    client.set_keep_alive(true);
    // 66561 bytes without a key: the size is judged first, giving 413 and not 403.
    auto large = client.Post("/tarrowind/login.php", std::string(65 * 1024 + 1, 'x'), "application/x-www-form-urlencoded");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 413);
    auto next = client.Post("/tarrowind", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
    EXPECT_EQ(next->body, R"({"result":true})");
}

TEST_F(ServerTest, AcceptsABodyOfExactlyTheLimit)
{
    std::string body = "key=" + m_server.config().requestKey + "&pad=";
    // The padding is what the prefix leaves free, so the whole body, key included, is exactly
    // MAX_BODY bytes long.
    body += std::string(http::MAX_BODY - body.size(), 'x');
    auto reply = m_server.postBody("/tarrowind/login.php", body);
    EXPECT_EQ(reply.status, 200);
    // The script ran and missed its fields, which shows the body was accepted and decoded rather
    // than refused for its size.
    EXPECT_EQ(reply.json()["message"], "Please enter your email and password.");
}

TEST(ServerFailures, FailuresAndOddTextStillAnswerJson)
{
    TestServer server([](http::ServerSetup& setup) {
        // An unexpected exception becomes a 500 with a fixed text; "broken" does not reach the
        // client.
        setup.scripts["fails.php"] = [](const http::Form&, http::RequestContext&) -> http::Reply {
            throw std::runtime_error("broken");
        };
        // A Refusal, by contrast, is meant for the player, so its text is passed on as the
        // message.
        setup.scripts["refuses.php"] = [](const http::Form&, http::RequestContext&) -> http::Reply {
            throw http::Refusal("Not now.");
        };
        // The fields are set in the order the exact body comparison below expects, so that check
        // also holds the reply to insertion order.
        setup.scripts["echo.php"] = [](const http::Form& form, http::RequestContext&) {
            http::Reply reply;
            reply["result"] = true;
            reply["text"] = form.get("text");
            reply["count"] = 3;
            return reply;
        };
    });
    auto failed = server.postBody("/tarrowind/fails.php", "key=" + server.config().requestKey);
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.contentType, "application/json");
    EXPECT_EQ(failed.json()["message"], "The game server could not answer.  Please try again later.");

    EXPECT_EQ(server.post("refuses.php", {}), nlohmann::json({ { "result", false }, { "message", "Not now." } }));

    // Invalid UTF-8 from a form is replaced in the reply, never a failure; whole numbers stay whole.
    auto echoed = server.postBody("/tarrowind/echo.php", "key=" + server.config().requestKey + "&text=ab%FFcd");
    EXPECT_EQ(echoed.status, 200);
    // EF BF BD is the replacement character U+FFFD, put in for the lone FF byte. The literal is
    // split before "cd" because c and d are hexadecimal digits and would otherwise be read as part
    // of the \xBD escape.
    EXPECT_EQ(echoed.body, "{\"result\":true,\"text\":\"ab\xEF\xBF\xBD" "cd\",\"count\":3}");
}

TEST_F(ServerTest, LogsOneLinePerRequestWithoutSecrets)
{
    // Creating the account also follows the mailed link and logs in, which accounts for three of
    // the four log lines expected below.
    Login player = m_server.createAccount("log@example.com", "hunter2");
    m_server.postAs(player, "changePassword.php",
        { { "oldPassword", player.digest }, { "newPassword", m_server.digest("other") }, { "email", player.email } });
    std::string log = m_server.log();
    EXPECT_THAT(log, HasSubstr("POST createLogin.php 200 "));
    EXPECT_THAT(log, HasSubstr("GET confirm.php 200 "));
    EXPECT_THAT(log, HasSubstr("POST login.php 200 "));
    EXPECT_THAT(log, HasSubstr("POST changePassword.php 200 "));
    // Covers the digests, the session, the address, the link's token and the request key, which
    // travelled in bodies, replies or the link's query during these requests.
    for (const auto& secret : { player.digest, player.session, m_server.digest("other"), std::string("log@example.com"),
             linkToken(m_server.outbox().at(0).body), m_server.config().requestKey })
        EXPECT_THAT(log, Not(HasSubstr(secret)));
}

}
}

namespace servertest {
namespace {

TEST(ServerCommandLine, ReadsOptionsAndRefusesBadOnes)
{
    std::string error;
    // Options are given without a program name, and --print-outbox is a switch that takes no
    // value.
    auto options = http::parseServerOptions({ "--listen", "0.0.0.0:9000", "--db", "x.db", "--config", "c.json", "--print-outbox" }, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->host, "0.0.0.0");
    EXPECT_EQ(options->port, 9000);
    EXPECT_EQ(options->databasePath, "x.db");
    EXPECT_EQ(options->configPath, "c.json");
    EXPECT_TRUE(options->printOutbox);
    // In order: no port at all, a port above 65535, an empty port, an option without its value,
    // zero threads and an unknown option.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>> {
             { "--listen", "9000" }, { "--listen", "host:70000" }, { "--listen", "host:" }, { "--db" }, { "--threads", "0" }, { "--what", "x" } })
        EXPECT_FALSE(http::parseServerOptions(bad, error)) << bad[0];
}

TEST(ServerConfig, NeedsEverySettingInItsType)
{
    auto config = http::parseConfig(R"({"requestKey":"K","passwordSalt":"S","mailFolder":"m","pbkdf2Iterations":5})");
    EXPECT_EQ(config.requestKey, "K");
    EXPECT_EQ(config.pbkdf2Iterations, 5);
    // The iteration count is the one setting here that may be left out; it then falls back to
    // 100000.
    EXPECT_EQ(http::parseConfig(R"({"requestKey":"K","passwordSalt":"S","mailFolder":"m"})").pbkdf2Iterations, 100000);
    // Besides an absent key these cover an empty document, an array in place of an object, a key
    // that is present but empty, zero iterations, and a number written as text, which is not
    // converted.
    for (const char* bad : { "", "[]", R"({"passwordSalt":"S","mailFolder":"m"})", R"({"requestKey":"","passwordSalt":"S","mailFolder":"m"})",
             R"({"requestKey":"K","passwordSalt":"S","mailFolder":"m","pbkdf2Iterations":0})",
             R"({"requestKey":"K","passwordSalt":"S","mailFolder":"m","pbkdf2Iterations":"9"})" })
        EXPECT_THROW(http::parseConfig(bad), http::ConfigError) << bad;
}

}
}
