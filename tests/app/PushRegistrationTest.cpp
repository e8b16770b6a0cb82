// When the device is registered for push notifications, with what, and what a notification does.

#include "LoginHarness.h"

#include "app/scripts/shell/GuestLogin.h"
#include "app/scripts/shell/Urlencode.h"

#include <gtest/gtest.h>

namespace {

using logintest::LoginApp;
using nlohmann::json;

const std::string PLAYER = "0123456789abcdef0123456789abcdef";

// The fields every registration starts with, up to the app's package identifier.
std::string registration(LoginApp& app, const std::string& player, const std::string& token,
    const std::string& platform = "2", const std::string& model = "iPhone")
{
    return "playerID=" + player + "&deviceID=" + app::urlencode(std::string_view(token)) + "&platform=" + platform
        + "&deviceType=" + model + "&key=" + app.state().m_key + "&version=217&appBundle="
        + app::urlencode(std::string_view(app.state().m_appID));
}

bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

void logInByEmail(LoginApp& app)
{
    app.reply("login.php", logintest::loginReply(PLAYER));
    ASSERT_TRUE(app.driver().type("Email", "a@b.com"));
    ASSERT_TRUE(app.driver().type("Password", "pw"));
    ASSERT_TRUE(app.driver().tap("Submit"));
    app.driver().idle();
    ASSERT_EQ(app.driver().scene(), app::LIST_OF_GAMES_SCENE);
}

// Each way in, on a device whose token came at start-up: a login by e-mail or a remembered login registers
// the device once more, with the player's id; guest play, new or stored, registers nothing.
TEST(PushRegistration, EachWayInRegistersOnceWithThePlayerOrNotAtAll)
{
    struct Case {
        const char* what;
        std::function<void(app::AppContext&)> before;
        std::function<void(LoginApp&)> wayIn;
        std::optional<std::string> player; // absent: no registration
    };
    const Case cases[] = {
        { "e-mail login", {}, logInByEmail, PLAYER },
        { "remembered login",
            [](app::AppContext& context) {
                app::RememberedLoginStore(context.runtime().protectedStorage(), context.runtime().documents())
                    .write({ PLAYER, "h", "a@b.com", "s1" });
            },
            [](LoginApp&) {}, PLAYER },
        { "new guest", {},
            [](LoginApp& app) {
                app.reply("createLogin.php", R"({"result":true,"session":"g1"})");
                ASSERT_TRUE(app.driver().tap("Play As Guest"));
                app.driver().idle();
            },
            std::nullopt },
        { "stored guest",
            [](app::AppContext& context) {
                app::GuestLogin guest;
                guest.playerID = PLAYER;
                guest.secret = "00112233445566778899aabbccddeeff";
                guest.session = "g2";
                app::GuestLoginStore(context.runtime().protectedStorage(), context.runtime().documents()).write(guest);
            },
            [](LoginApp& app) {
                ASSERT_TRUE(app.driver().tap("Play As Guest"));
                app.driver().idle();
            },
            std::nullopt },
    };
    for (const Case& c : cases) {
        LoginApp app(c.before);
        c.wayIn(app);
        EXPECT_EQ(app.driver().scene(), app::LIST_OF_GAMES_SCENE) << c.what;
        const std::string token = *app.runtime().push().token();
        auto bodies = app.bodiesTo("registerDevice.php");
        ASSERT_EQ(bodies.size(), c.player ? 2u : 1u) << c.what;
        EXPECT_EQ(bodies[0], registration(app, "", token)) << c.what << ": the token's own, before any login";
        if (c.player) {
            EXPECT_TRUE(startsWith(bodies[1], registration(app, *c.player, token))) << c.what << ": " << bodies[1];
        }
    }
}

// The push service reports its token only after the login: the login registers without a token, and the
// event that follows registers the token with the player logged in then; after a logout, with nobody.
TEST(PushRegistration, ATokenReportedAfterTheLoginIsRegisteredWithThePlayerOfThatMoment)
{
    LoginApp app([](app::AppContext& context) { context.runtime().push().setRegistrationToken(""); });
    EXPECT_TRUE(app.bodiesTo("registerDevice.php").empty());
    logInByEmail(app);
    auto bodies = app.bodiesTo("registerDevice.php");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_TRUE(startsWith(bodies[0], registration(app, PLAYER, "nil"))) << bodies[0];

    app.runtime().push().setRegistrationToken("tok en/1");
    app.runtime().push().registerForNotifications();
    app.driver().idle();
    bodies = app.bodiesTo("registerDevice.php");
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_TRUE(startsWith(bodies[1], registration(app, PLAYER, "tok en/1"))) << bodies[1];
    EXPECT_EQ(app.state().m_deviceID, "tok en/1");

    ASSERT_TRUE(app.driver().tap("More"));
    ASSERT_TRUE(app.driver().tap("Logout"));
    app.driver().idle();
    ASSERT_EQ(app.driver().scene(), app::LOGIN_SCENE);
    app.runtime().push().registerForNotifications();
    app.driver().idle();
    bodies = app.bodiesTo("registerDevice.php");
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[2], registration(app, "", "tok en/1")) << "no player, no session and no device secret";
}

TEST(PushRegistration, TheDeviceModelIsEncodedAndAndroidIsPlatformOne)
{
    const std::pair<const char*, std::string> devices[] = { { "android", "1" }, { "tablet", "2" }, { "phone", "2" } };
    for (const auto& [device, platform] : devices) {
        LoginApp app({}, device);
        const std::string model = app.runtime().device().model;
        auto bodies = app.bodiesTo("registerDevice.php");
        ASSERT_EQ(bodies.size(), 1u) << device;
        EXPECT_EQ(bodies[0], registration(app, "", *app.runtime().push().token(), platform, app::urlencode(std::string_view(model))))
            << device;
    }
    EXPECT_EQ(app::urlencode(std::string_view("Nexus 5")), "Nexus+5");
}

// A notification arriving or tapped while a player is in the games list clears the badge and the delivered
// notifications and does nothing else: no scene change, no reload.
TEST(PushRegistration, ANotificationOnlyClearsTheBadge)
{
    LoginApp app;
    logInByEmail(app);
    const size_t sent = app.driver().requests().size();
    for (platform::NotificationType type : { platform::NotificationType::Remote, platform::NotificationType::Local }) {
        app.runtime().push().setBadge(3);
        app.runtime().push().noteDelivered();
        app.runtime().queueNotification({ type, "", json { { "alert", "Your turn" } } });
        app.driver().idle();
        EXPECT_EQ(app.runtime().push().badge(), 0);
        EXPECT_EQ(app.runtime().push().deliveredNotifications(), 0);
        EXPECT_EQ(app.driver().scene(), app::LIST_OF_GAMES_SCENE);
    }
    EXPECT_EQ(app.driver().requests().size(), sent);
}

}
