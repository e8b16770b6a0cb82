// The app's requests against the real game server when the server no longer knows the session: a password
// changed elsewhere ends this device's session, and the next request leads the player back to the login.

#include "app/scripts/shell/Digest.h"
#include "app/scripts/shell/Login.h"
#include "app/scripts/shell/RememberedLogin.h"
#include "tests/e2e/NewDevice.h"
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using e2e::Device;

const std::string OLD_PASSWORD = "P\u00e4ssw\u00f6rd \u00fc\u20ac";
const std::string NEW_PASSWORD = "n\u00e9w \u5bc6\u7801";

// Whether any line of the app's log holds `secret`.
bool logHolds(Device& device, const std::string& secret)
{
    for (const std::string& line : device.driver().runtime().log().lines()) {
        if (line.find(secret) != std::string::npos)
            return true;
    }
    return false;
}

TEST(Relogin, ASessionEndedByAPasswordChangeElsewhereLeadsBackToTheLogin)
{
    servertest::TestServer server;
    const std::string email = "relogin@example.com";
    servertest::Login account = server.createAccount(email, OLD_PASSWORD);
    const std::filesystem::path documents = server.folder() / "device";
    {
        Device device(server, documents);
        // A password of any script, typed on the device, digests as the server digests it.
        device.logIn(email, OLD_PASSWORD);
        ASSERT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
        const std::string session = device.state().m_session.value_or("");
        ASSERT_FALSE(session.empty());

        nlohmann::json changed = server.postAs(account, "changePassword.php",
            { { "oldPassword", server.digest(OLD_PASSWORD) }, { "newPassword", server.digest(NEW_PASSWORD) },
                { "email", email } });
        ASSERT_EQ(changed.value("result", nlohmann::json()), true) << changed.dump();

        // The games list's next poll is refused: the login scene says why and nothing is remembered.
        device.driver().advance(30000);
        device.driver().idle();
        EXPECT_EQ(device.driver().scene(), app::LOGIN_SCENE);
        EXPECT_TRUE(device.driver().isShowing("Please log in again."));
        EXPECT_FALSE(device.state().m_session);
        EXPECT_FALSE(device.state().m_playerID);
        platform::Runtime& runtime = device.driver().runtime();
        EXPECT_FALSE(app::RememberedLoginStore(runtime.protectedStorage(), runtime.documents()).read());

        device.logIn(email, OLD_PASSWORD);
        EXPECT_EQ(device.driver().scene(), app::LOGIN_SCENE) << "the old password is refused";
        device.logIn(email, NEW_PASSWORD);
        ASSERT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
        EXPECT_NE(device.state().m_session.value_or(session), session);

        for (const std::string& secret :
            { session, *device.state().m_session, app::digestPassword(OLD_PASSWORD), app::digestPassword(NEW_PASSWORD) })
            EXPECT_FALSE(logHolds(device, secret)) << "the app's log holds a secret";
    }
    Device again(server, documents);
    EXPECT_EQ(again.driver().scene(), app::LIST_OF_GAMES_SCENE) << "the new login is remembered";
}

}
