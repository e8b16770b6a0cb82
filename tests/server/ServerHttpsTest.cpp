// HTTPS served by the server itself, with a certificate made for the test by a throwaway authority.

#include "tests/server/PlayTestSupport.h"
#include "tests/server/RawHttp.h"

#include "server/store/Migrations.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>

namespace servertest {
namespace {

using nlohmann::json;
using ::testing::AllOf;
using ::testing::HasSubstr;

// An authority, and a certificate for 127.0.0.1 that it signed.
struct TestCertificates {
    // The steps depend on each other: the authority must exist before it can sign, and the
    // extension file must be written before the last command reads it. The stream is a temporary,
    // so it is flushed and closed at the end of its statement. The address goes in as a subject
    // alternative name because clients check the IP they connect to against that.
    TestCertificates()
    {
        std::ofstream(path("names.ext")) << "subjectAltName=IP:127.0.0.1\n";
        // With -nodes the keys are stored without a passphrase; otherwise openssl would stop to
        // ask for one.
        const std::string curve = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
        run("openssl req -x509" + curve + "-keyout " + path("ca.key") + " -out " + authority + " -days 2 -subj /CN=Tarrowind-Test-Authority");
        run("openssl req" + curve + "-keyout " + key + " -out " + path("server.csr") + " -subj /CN=127.0.0.1");
        run("openssl x509 -req -in " + path("server.csr") + " -CA " + authority + " -CAkey " + path("ca.key")
            + " -CAcreateserial -days 2 -extfile " + path("names.ext") + " -out " + certificate);
    }

    std::string path(const std::string& name) const { return (folder.path() / name).string(); }

    static void run(const std::string& command)
    {
        // The output is discarded, so the exception names the command. Throwing from the
        // constructor ends the test before a server starts with incomplete files.
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
            throw std::runtime_error("failed: " + command);
    }

    // Must stay the first member: the three paths below are initialised through path(), which
    // reads the folder, and members are initialised in declaration order.
    TemporaryFolder folder;
    std::string authority { path("ca.pem") };
    std::string certificate { path("server.pem") };
    std::string key { path("server.key") };
};

TEST(ServerHttps, AGuestPlaysAWholeGameOverHttps)
{
    TestCertificates certificates;
    TestServer server([&](http::ServerSetup& setup) {
        setup.tlsCertificate = certificates.certificate;
        setup.tlsKey = certificates.key;
    });
    // Has to come before the first request, since the client speaks plain HTTP until it is given
    // an authority.
    server.useTls(certificates.authority);
    EXPECT_EQ(server.postBody("/tarrowind", "").json(), json({ { "result", true } }));

    Login guest = server.createGuest();
    PlayTable table(server);
    const std::string gameID = table.newGameID(guest);
    ASSERT_EQ(table.createGame(guest, store::COMPUTER_PLAYER_ID, builtInRules("Default", 1), gameID)["result"], true);
    json state = table.state(guest, gameID, 1);
    // The cap of 20 turns a game that never ends into a failed check below instead of a hanging
    // test.
    for (int requests = 0; gameState(state) != "gameDone" && requests < 20; ++requests) {
        // The computer's moves must be finished by the time a reply arrives, so it is the guest's
        // turn in each unfinished state.
        ASSERT_EQ(whoseTurn(state), guest.playerID);
        state = table.playTurn(guest, gameID, false);
        // The number 1, not true: a JSON boolean and a JSON number do not compare equal.
        ASSERT_EQ(state["result"], 1) << state.dump();
    }
    EXPECT_EQ(gameState(state), "gameDone");

    // Plain HTTP on the HTTPS port gets no answer, and neither does a client trusting another authority.
    RawConnection plain(server.port());
    ASSERT_TRUE(plain.send("POST /tarrowind HTTP/1.1\r\nContent-Length: 0\r\n\r\n"));
    EXPECT_FALSE(plain.reply(std::chrono::seconds(3)));
    // This authority has the same subject name but a different key, so the client has to refuse on
    // the signature and not on the name.
    TestCertificates other;
    EXPECT_FALSE(tlsExchange(server.port(), other.authority, "POST /tarrowind HTTP/1.1\r\nContent-Length: 0\r\n\r\n"));
}

TEST(ServerHttps, ACertificateThatCannotBeUsedIsRefusedAtStartWithItsKey)
{
    TestCertificates certificates;
    TestCertificates other;
    struct Case {
        std::string certificate;
        std::string key;
        std::vector<std::string> said;
    };
    // In order: a file that does not exist, a certificate without a key setting, a readable PEM
    // file that holds a key where a certificate is needed, and a valid certificate paired with
    // another certificate's key.
    const Case cases[] = {
        { certificates.path("missing.pem"), certificates.key, { "\"tlsCertificate\"", "missing.pem", "No such file" } },
        { certificates.certificate, "", { "\"tlsKey\"", "missing" } },
        { certificates.key, certificates.key, { "\"tlsCertificate\"", "not a usable certificate" } },
        { certificates.certificate, other.key, { "\"tlsKey\"", "mismatch" } },
    };
    for (const auto& c : cases) {
        try {
            TestServer server([&](http::ServerSetup& setup) {
                setup.tlsCertificate = c.certificate;
                setup.tlsKey = c.key;
            });
            // Reached only if the constructor did not throw, which means the server accepted the
            // unusable pair.
            ADD_FAILURE() << "started with " << c.certificate << " and " << c.key;
        } catch (const http::ConfigError& refused) {
            // Each message has to name the setting to correct, in quotes as it is written in the
            // config, along with the reason.
            for (const auto& part : c.said)
                EXPECT_THAT(refused.what(), HasSubstr(part));
        }
    }
    // Neither file exists: parsing only takes over the paths, and the files are examined when a
    // server starts.
    auto config = http::parseConfig(R"({"requestKey":"K","passwordSalt":"S","mailFolder":"m","tlsCertificate":"c.pem","tlsKey":"k.pem"})");
    EXPECT_EQ(config.tlsCertificate, "c.pem");
    EXPECT_EQ(config.tlsKey, "k.pem");
    // The TLS settings may be left out, but one that is present must still be text.
    EXPECT_THROW(http::parseConfig(R"({"requestKey":"K","passwordSalt":"S","mailFolder":"m","tlsCertificate":1})"), http::ConfigError);
}

}
}
