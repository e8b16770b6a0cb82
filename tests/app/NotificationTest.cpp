// The push registration's proof of the device: a secret made once, kept in protected storage, and sent
// with every registration that names a player.

#include "LoginHarness.h"

#include "app/scripts/shell/Notification.h"
#include "app/scripts/shell/Urlencode.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using logintest::LoginApp;

// Both constants are 32 lowercase hex digits, the form that the tests demand of a secret.
const std::string PLAYER = "0123456789abcdef0123456789abcdef";
const std::string KEPT = "00112233445566778899aabbccddeeff";

// The secret a registration body carries, or an empty text.
std::string secretIn(const std::string& body)
{
    std::smatch match;
    static const std::regex SECRET("&deviceSecret=([^&]*)");
    return std::regex_search(body, match, SECRET) ? match[1].str() : std::string();
}

// Registers under the given player, or under none for nullopt, and returns the newest registration
// body on record. The player must be set before registerDevice and the driver run idle after it,
// so that the request has gone out when the bodies are read.
std::string registerAs(LoginApp& app, std::optional<std::string> player)
{
    app.state().m_playerID = std::move(player);
    app::Notification().registerDevice(app.harness().context());
    app.driver().idle();
    return app.bodiesTo("registerDevice.php").back();
}

TEST(Notification, APlayersRegistrationsBringTheDevicesOneSecret)
{
    LoginApp app;
    ASSERT_TRUE(app.state().m_deviceID);
    // Starting the app has already registered the device once, with no player, so that first body
    // carries no secret.
    EXPECT_EQ(secretIn(app.bodiesTo("registerDevice.php").at(0)), "");

    const std::string first = secretIn(registerAs(app, PLAYER));
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_EQ(app.runtime().protectedStorage().read(app::DEVICE_SECRET_FILE), first);
    // The secret belongs to the device: a second player gets the same one, and a registration
    // without a player leaves it out.
    EXPECT_EQ(secretIn(registerAs(app, "fedcba9876543210fedcba9876543210")), first);
    EXPECT_EQ(secretIn(registerAs(app, std::nullopt)), "");

    app.state().m_deviceID.reset();
    EXPECT_EQ(secretIn(registerAs(app, PLAYER)), "") << "no token, nothing to bind";
}

TEST(Notification, AStoredSecretIsKeptAndAnUnreadableOneReplaced)
{
    // Only the first text has the right form. The others fail by their characters, by their length
    // (31 digits after substr) and by being empty.
    for (const auto& [stored, kept] : { std::pair { KEPT, true }, { std::string("not a secret"), false },
             { KEPT.substr(1), false }, { std::string(), false } }) {
        LoginApp app([stored = stored](app::AppContext& context) {
            context.runtime().protectedStorage().write(app::DEVICE_SECRET_FILE, stored);
        });
        const std::string sent = secretIn(registerAs(app, PLAYER));
        // A bad text must not be sent as it stands. The next two checks then require a well-formed
        // replacement that was also written back to storage.
        EXPECT_EQ(sent == stored, kept) << stored;
        EXPECT_TRUE(std::regex_match(sent, std::regex("[0-9a-f]{32}"))) << sent;
        EXPECT_EQ(app.runtime().protectedStorage().read(app::DEVICE_SECRET_FILE), sent);
    }
}

}
