// The server as a second client meets it that writes its bodies by hand from the protocol's
// description: fields in any order, unknown fields, its own encoding, no field of the app's own.

#include "tests/server/ServerFixture.h"

#include "server/accounts/Crypto.h"
#include "server/store/Database.h"

#include <gtest/gtest.h>

namespace servertest {

namespace {

using nlohmann::json;

// Checks that the meaning of a request doesn't hang on how its body is put together. The first
// test takes the reply to a plain body as the measure and wants the same reply to each variant.
// The second registers devices with and without a secret and reads the owner from the database,
// because the expected reply doesn't name one. Both start with Ann and Bob already registered.
class PeerWireTest : public ::testing::Test {
protected:
    TestServer m_server;
    Login m_ann { m_server.createAccount("ann@example.com", "secret", "Ann") };
    Login m_bob { m_server.createAccount("bob@example.com", "secret", "Bo Peep") };

    // The body goes out as given, so the caller has to put in the key, the player id and the
    // session.
    json raw(const std::string& script, const std::string& body) const
    {
        return m_server.postBody("/tarrowind/" + script, body).json();
    }

    // Opens a connection of its own for each look at the table. An unknown token gives an empty
    // string.
    std::string deviceOwner(const std::string& token) const
    {
        store::Database db(m_server.databasePath());
        auto statement = db.query("SELECT player_id FROM devices WHERE token = ?", token);
        return statement.step() ? statement.text(0) : std::string();
    }
};

TEST_F(PeerWireTest, ABodyWrittenByHandReadsAsTheAppsBodyDoes)
{
    const std::string key = "key=" + m_server.config().requestKey;
    const std::string player = "playerID=" + m_ann.playerID;
    const std::string session = "session=" + m_ann.session;
    const std::string asTheAppWritesIt = "search=Bo&" + key + "&" + player + "&" + session;
    const json expected = raw("searchOpponents.php", asTheAppWritesIt);
    // Makes sure the measure is a real find. Otherwise all variants could agree on the same error.
    ASSERT_EQ(expected.size(), 1u) << expected.dump();
    ASSERT_EQ(expected[0]["alias"], "Bo Peep");

    // "Bo+p%65E" decodes to "Bo peE" and finds "Bo Peep" whatever the case. The line ends follow
    // the session, the key and the player id in turn; kept as part of the value, they would make
    // it a wrong one.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        { "fields in another order", session + "&" + player + "&" + key + "&search=Bo" },
        { "unknown fields beside them", "sort=9&" + asTheAppWritesIt + "&version=217&extra=" },
        { "a blank as + and escapes in lower case", "search=Bo+p%65E&" + key + "&" + player + "&" + session },
        { "empty pairs and a last &", "search=Bo&&" + key + "&" + player + "&&" + session + "&" },
        { "a line feed after the body", asTheAppWritesIt + "\n" },
        { "a CR LF after the body", asTheAppWritesIt + "\r\n" },
        { "a line feed after the key", "search=Bo&" + player + "&" + session + "&" + key + "\n" },
        { "a line feed after the player id", "search=Bo&" + key + "&" + session + "&" + player + "\n" },
    };
    for (const auto& probe : cases)
        EXPECT_EQ(raw("searchOpponents.php", probe.body), expected) << probe.what;
}

TEST_F(PeerWireTest, ADeviceRegisteredWithoutTheAppsSecretIsKeptForItsPlayer)
{
    const std::string appSecret = accounts::randomHex(16);
    auto registerAs = [&](const Login& who, const std::string& token, const std::string& secret) {
        Fields fields { { "playerID", who.playerID }, { "deviceID", token }, { "platform", "2" }, { "deviceType", "iPhone 5s" },
            { "appBundle", "com.tarrowind.game" } };
        // Without a secret the field is left out altogether, not sent empty.
        if (!secret.empty())
            fields.emplace_back("deviceSecret", secret);
        return m_server.postAs(who, "registerDevice.php", fields);
    };
    const json accepted = { { "result", true } };

    // Without secrets the token follows its newest player, as the device's players take turns on it.
    EXPECT_EQ(registerAs(m_ann, "peer-token", ""), accepted);
    // Registering again for the same player is accepted and changes nothing.
    EXPECT_EQ(registerAs(m_ann, "peer-token", ""), accepted);
    EXPECT_EQ(deviceOwner("peer-token"), m_ann.playerID);
    EXPECT_EQ(registerAs(m_bob, "peer-token", ""), accepted);
    EXPECT_EQ(deviceOwner("peer-token"), m_bob.playerID);

    // A registration without a secret keeps the one the app's registration gave the token.
    EXPECT_EQ(registerAs(m_ann, "app-token", appSecret), accepted);
    // Accepted because Ann already owns the token. It doesn't erase the stored secret, as Bob's
    // refusal on the next line shows.
    EXPECT_EQ(registerAs(m_ann, "app-token", ""), accepted);
    EXPECT_EQ(registerAs(m_bob, "app-token", "")["message"], "The device secret is not valid.");
    // The refused registration left the owner alone. Only with the secret does the token pass to
    // Bob.
    EXPECT_EQ(deviceOwner("app-token"), m_ann.playerID);
    EXPECT_EQ(registerAs(m_bob, "app-token", appSecret), accepted);
    EXPECT_EQ(deviceOwner("app-token"), m_bob.playerID);
}

}

}
