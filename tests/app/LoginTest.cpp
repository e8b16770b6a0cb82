/*
 * Drives the login screen as a player would: it types, taps, lets the app come to rest and then
 * checks the scene, the sent bodies, the state and the stored records. Replies must be queued
 * before the tap that causes the request, and records for start-up go in through the harness's
 * hook. The cases cover typed logins, remembered ones, guests, lost connections and the ways to
 * other screens. Table-driven tests build a new app per case, so nothing stored by one case can
 * reach the next.
 */
#include "LoginHarness.h"

#include "app/scripts/shell/ChangePassword.h"
#include "app/scripts/shell/Digest.h"
#include "app/scripts/shell/GuestLogin.h"
#include "app/scripts/shell/Login.h"
#include "app/scripts/shell/Screen.h"
#include "app/scripts/shell/WayInWidgets.h"
#include "platform/controls/Spinner.h"
#include "platform/controls/Switch.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using logintest::LoginApp;
using nlohmann::json;

const std::string PLAYER = "0123456789abcdef0123456789abcdef";

// A failed ASSERT returns from this helper and not from the calling test, which then runs on with
// the fields half filled.
void typeLogin(LoginApp& app, const std::string& email, const std::string& password)
{
    ASSERT_TRUE(app.driver().type("Email", email));
    ASSERT_TRUE(app.driver().type("Password", password));
}

// The tap toggles the box, which starts out ticked; checking the switch afterwards catches a
// changed starting value, which would turn this tap into a tick.
void untickRemember(LoginApp& app)
{
    ASSERT_TRUE(app.driver().tap("remember"));
    auto box = std::dynamic_pointer_cast<platform::Switch>(app.driver().find("remember")->object);
    ASSERT_FALSE(box->isOn());
}

TEST(Login, EmptyFieldsAreRefusedWithoutARequest)
{
    // Both empty, then one of the two empty, so that each field is shown to be required by itself.
    for (auto [email, password] : { std::pair { "", "" }, { "a@b.com", "" }, { "", "pw" } }) {
        LoginApp app;
        ASSERT_EQ(app.driver().scene(), app::LOGIN_SCENE);
        typeLogin(app, email, password);
        ASSERT_TRUE(app.driver().tap("Submit"));
        app.driver().idle();
        auto message = app.driver().find(app::LOGIN_MISSING_TEXT);
        ASSERT_TRUE(message && message->isVisible) << email << "/" << password;
        EXPECT_EQ(message->colour, app::MESSAGE_RED);
        // The harness would have answered a request with "{}", so the missing request has to be
        // checked on its own.
        EXPECT_TRUE(app.bodiesTo("login.php").empty());
    }
}

TEST(Login, ATickedLoginIsRememberedRegisteredAndEndsOnTheGamesList)
{
    LoginApp app;
    app.screenshot("login-phone.png");
    app.reply("login.php", logintest::loginReply(PLAYER));
    // Two spaces count as a password: they are neither trimmed nor taken for an empty field. The
    // address holds characters that would break a form body if sent unencoded.
    typeLogin(app, "a+b&c@d.com", "  ");
    // Counted before the tap because start-up may have registered the device already; the count is
    // then the index of the first registration made after the login.
    size_t registrations = app.bodiesTo("registerDevice.php").size();
    ASSERT_TRUE(app.driver().tap("Submit"));
    app.driver().idle();

    std::string digest = app::digestPassword("  ");
    ASSERT_EQ(app.bodiesTo("login.php").size(), 1u);
    // The body is compared whole, so field order matters. In the address "+", "&", "@" and "."
    // become %2B, %26, %40 and %2E, and the password is sent as its digest.
    EXPECT_EQ(app.bodiesTo("login.php")[0],
        "email=a%2Bb%26c%40d%2Ecom&password=" + digest + "&key=" + app.state().m_key + "&version=217");
    EXPECT_EQ(app.driver().scene(), app::LIST_OF_GAMES_SCENE);
    EXPECT_EQ(app.state().m_playerID, PLAYER);
    EXPECT_EQ(app.state().m_email, "a+b@c.com");
    EXPECT_EQ(app.state().m_session, "5e55");
    ASSERT_TRUE(app.state().m_settings);
    EXPECT_EQ(app.state().m_settings->fileName(), PLAYER + ".txt");

    auto remembered = app.remembered();
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->remember, PLAYER);
    EXPECT_EQ(remembered->hash, digest);
    EXPECT_EQ(remembered->email, "a+b@c.com");
    EXPECT_EQ(remembered->session, "5e55");
    // The record read above must therefore have come from protected storage, with no copy left in
    // the plain file.
    EXPECT_FALSE(app.runtime().documents().exists(app::REMEMBER_FILE));

    auto registers = app.bodiesTo("registerDevice.php");
    ASSERT_GT(registers.size(), registrations);
    // rfind with position 0 looks at the start of the body alone, so this is a prefix test.
    EXPECT_EQ(registers[registrations].rfind("playerID=" + PLAYER + "&", 0), 0u);
    EXPECT_NE(registers[registrations].find("session=5e55"), std::string::npos);
}

TEST(Login, OnlyTheBooleanTrueWithLoginDataLogsIn)
{
    struct Case {
        std::string reply;
        std::string shown; // empty: the login went on
        std::string scene;
    };
    // Dumped twice: the first dump gives the object as text, the second quotes and escapes that
    // text so that it can be pasted into a raw reply as a JSON string.
    std::string data = json(json { { "playerID", PLAYER } }.dump()).dump();
    // A refusal shows the server's message if there is one and the general text otherwise. Valid
    // login data does not help when result is the number 1, and a true result does not help when
    // the data cannot be parsed or has a bad id. The type of reset_password matters as well: the
    // text "1" leads to the password change, while the number 1 goes on to the games list.
    const std::vector<Case> cases = {
        { R"({"result":"true","message":"Text true is no success."})", "Text true is no success.", app::LOGIN_SCENE },
        { R"({"result":false,"message":"The email address or password is not correct."})",
            "The email address or password is not correct.", app::LOGIN_SCENE },
        { R"({"result":1,"loginData":)" + data + "}", app::LOGIN_FAILED_TEXT, app::LOGIN_SCENE },
        { R"({"result":false})", app::LOGIN_FAILED_TEXT, app::LOGIN_SCENE },
        { "<html>502</html>", app::LOGIN_FAILED_TEXT, app::LOGIN_SCENE },
        { R"({"result":true,"loginData":"not json"})", app::LOGIN_FAILED_TEXT, app::LOGIN_SCENE },
        { R"({"result":true,"loginData":"{\"playerID\":\"../x\"}"})", app::LOGIN_FAILED_TEXT, app::LOGIN_SCENE },
        { logintest::loginReply(PLAYER, "\"1\""), "", app::CHANGE_PASSWORD_SCENE },
        { logintest::loginReply(PLAYER, "1"), "", app::LIST_OF_GAMES_SCENE },
        { logintest::loginReply(PLAYER, "\"0\""), "", app::LIST_OF_GAMES_SCENE },
    };
    for (const Case& c : cases) {
        LoginApp app;
        app.reply("login.php", c.reply);
        typeLogin(app, "a@b.com", "pw");
        ASSERT_TRUE(app.driver().tap("Submit"));
        app.driver().idle();
        EXPECT_EQ(app.driver().scene(), c.scene) << c.reply;
        if (!c.shown.empty()) {
            auto shown = app.driver().find(c.shown);
            ASSERT_TRUE(shown && shown->isVisible) << c.reply;
            EXPECT_EQ(shown->colour, app::MESSAGE_RED);
            // The field shows its label again, so the typed address is gone after a refusal.
            EXPECT_EQ(app.driver().find("Email")->text, "Email");
            EXPECT_FALSE(app.remembered()) << c.reply;
            EXPECT_EQ(app.state().m_playerID, "");
        }
    }
}

TEST(Login, AnUntickedLoginKeepsAnEarlierRecordAsItWas)
{
    LoginApp app([](app::AppContext& context) {
        // This record has a player but no hash, session or e-mail, so start-up cannot log in with
        // it and the login screen still appears. That lets the test go on to a typed login with a
        // record in place.
        app::SaveToFile(context.runtime().documents(), app::REMEMBER_FILE).save({ { "remember", "older" } });
    });
    app.reply("login.php", logintest::loginReply(PLAYER));
    untickRemember(app);
    typeLogin(app, "a@b.com", "pw");
    ASSERT_TRUE(app.driver().tap("Submit"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::LIST_OF_GAMES_SCENE);
    // The old file is still there, but it is too incomplete to be read as a login; the next check
    // shows that its content was left untouched.
    EXPECT_FALSE(app.remembered());
    EXPECT_EQ(app::SaveToFile(app.runtime().documents(), app::REMEMBER_FILE).get(), json({ { "remember", "older" } }));
}

TEST(Login, ARememberedLoginIsTakenAtOnceWithoutARequest)
{
    // A null record is not stored at all, and a case without a player expects to end on the login
    // screen.
    struct Case {
        json protectedRecord;
        json fileRecord;
        std::optional<std::string> player;
    };
    // The third case stores both records under different players and expects PLAYER, so protected
    // storage wins over the file. The second shows that the file is used when it is the sole
    // source.
    const std::vector<Case> cases = {
        { { { "remember", PLAYER }, { "hash", "h" }, { "email", "p@q.com" }, { "session", "s1" } }, nullptr, PLAYER },
        { nullptr, { { "remember", "fromfile" }, { "hash", "h" }, { "session", "s2" } }, "fromfile" },
        { { { "remember", PLAYER }, { "hash", "h" }, { "session", "s1" } }, { { "remember", "fromfile" }, { "hash", "h" }, { "session", "s2" } },
            PLAYER },
        // Without a session or an e-mail to log in with again, the player logs in.
        { nullptr, { { "remember", "fromfile" }, { "hash", "h" } }, std::nullopt },
        { nullptr, { { "remember", "fromfile" } }, std::nullopt },
        { nullptr, json("not an object"), std::nullopt },
    };
    for (const Case& c : cases) {
        LoginApp app([&c](app::AppContext& context) {
            platform::Runtime& runtime = context.runtime();
            // The parsed record is dereferenced unchecked, so a protected record in the table must
            // be complete enough for fromJson to accept it.
            if (!c.protectedRecord.is_null())
                app::RememberedLoginStore(runtime.protectedStorage(), runtime.documents())
                    .write(*app::RememberedLogin::fromJson(c.protectedRecord));
            // Written as raw text, which lets a case store JSON that is not an object.
            if (!c.fileRecord.is_null())
                runtime.documents().write(app::REMEMBER_FILE, c.fileRecord.dump());
        });
        EXPECT_TRUE(app.bodiesTo("login.php").empty());
        if (!c.player) {
            EXPECT_EQ(app.driver().scene(), app::LOGIN_SCENE);
            EXPECT_TRUE(app.driver().find("Submit"));
            continue;
        }
        EXPECT_EQ(app.driver().scene(), app::LIST_OF_GAMES_SCENE);
        EXPECT_EQ(app.state().m_playerID, *c.player);
        EXPECT_EQ(app.state().m_settings->fileName(), *c.player + ".txt");
        EXPECT_TRUE(app.state().m_remember);
        // Start-up may send more than one registration, so it is enough that one of them begins
        // with this player's id.
        bool registered = false;
        for (const auto& body : app.bodiesTo("registerDevice.php"))
            registered = registered || body.rfind("playerID=" + *c.player + "&", 0) == 0;
        EXPECT_TRUE(registered);
    }
}

TEST(Login, AGuestIsMadeOnceStoredBeforeTheReplyAndComesBackWithoutARequest)
{
    LoginApp app;
    // Holding the reply keeps the app between request and answer, where the new guest must already
    // be stored; otherwise a lost reply would lose the id and secret sent to the server.
    app.reply("createLogin.php", logintest::HELD);
    ASSERT_TRUE(app.driver().tap("Play As Guest"));
    app.driver().idle();

    auto guest = app::GuestLoginStore(app.runtime().protectedStorage(), app.runtime().documents()).read();
    ASSERT_TRUE(guest && guest->secret && guest->alias);
    EXPECT_EQ(app::SaveToFile(app.runtime().documents(), app::GUEST_FILE).get(), (json { { "playerID", guest->playerID } }))
        << "the secret is kept in protected storage only";
    EXPECT_TRUE(std::regex_match(guest->playerID, std::regex("[0-9a-f]{32}")));
    EXPECT_TRUE(std::regex_match(*guest->secret, std::regex("[0-9a-f]{32}")));
    EXPECT_TRUE(std::regex_match(*guest->alias, std::regex("Guest[1-9][0-9]{5}")));
    EXPECT_EQ(app.state().m_playerID, guest->playerID);
    ASSERT_EQ(app.bodiesTo("createLogin.php").size(), 1u);
    // The guest has no address, so its id is sent as the e-mail too. The avatar -1 is encoded as
    // %2D1, the location stays empty and the secret goes out as it is stored.
    EXPECT_EQ(app.bodiesTo("createLogin.php")[0],
        "playerID=" + guest->playerID + "&password=" + *guest->secret + "&location=&avatarID=%2D1&alias=" + *guest->alias
            + "&email=" + guest->playerID + "&key=" + app.state().m_key + "&guest=1&version=217");
    EXPECT_EQ(app.driver().scene(), app::LOGIN_SCENE);

    // Answering needs an index into the request log; the held request is the latest one, so it is
    // the last entry.
    size_t last = app.driver().requests().size() - 1;
    ASSERT_TRUE(app.harness().http().answer(last, R"({"result":true,"session":"g5"})"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::LIST_OF_GAMES_SCENE);
    EXPECT_EQ(app.state().m_session, "g5");

    app.go(app::LOGIN_SCENE);
    // With the session cleared from the state, the "g5" checked below has to come from the stored
    // guest. The request count staying at 1 shows that the server was not asked again.
    app.state().m_session.reset();
    ASSERT_TRUE(app.driver().tap("Play As Guest"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::LIST_OF_GAMES_SCENE);
    EXPECT_EQ(app.bodiesTo("createLogin.php").size(), 1u);
    EXPECT_EQ(app.state().m_playerID, guest->playerID);
    EXPECT_EQ(app.state().m_session, "g5");
}

TEST(Login, ARefusedGuestStaysAndTheNextPressAsksAgainWithTheSameGuest)
{
    // The text "1" is refused here, while the text "true" in the second reply is accepted. That
    // differs from login.php, where the text "true" is a refusal.
    for (std::string refusal : { R"({"result":false})", R"({"result":"1"})", "not json" }) {
        LoginApp app;
        app.reply("createLogin.php", refusal);
        ASSERT_TRUE(app.driver().tap("Play As Guest"));
        app.driver().idle();
        EXPECT_EQ(app.driver().scene(), app::LOGIN_SCENE) << refusal;
        app.reply("createLogin.php", R"({"result":"true","session":"g6"})");
        ASSERT_TRUE(app.driver().tap("Play As Guest"));
        app.driver().idle();
        auto bodies = app.bodiesTo("createLogin.php");
        ASSERT_EQ(bodies.size(), 2u);
        // Equal bodies mean that the id, secret and alias of the first press were kept and not
        // drawn again, so the server is not asked to make a second guest.
        EXPECT_EQ(bodies[0], bodies[1]);
        EXPECT_EQ(app.driver().scene(), app::LIST_OF_GAMES_SCENE);
        auto stored = app::GuestLoginStore(app.runtime().protectedStorage(), app.runtime().documents()).read();
        EXPECT_EQ(stored->session, "g6");
    }
}

TEST(Login, TheServersReasonForANewLoginIsShownInRed)
{
    LoginApp app;
    app.go(app::LOGIN_SCENE, { { "message", "Please log in again." } });
    auto message = app.driver().find("Please log in again.");
    ASSERT_TRUE(message && message->isVisible);
    EXPECT_EQ(message->colour, app::MESSAGE_RED);
    // Entering again with parameters that hold no message must clear the earlier one, not leave it
    // standing.
    app.go(app::LOGIN_SCENE, { { "anything", 1 } });
    EXPECT_FALSE(app.driver().find("Please log in again."));
}

TEST(Login, ALostLoginStopsTheSpinnerAndAlertsOnce)
{
    LoginApp app;
    // A marker fails one attempt, so six are needed to use up the tries of a single login. A
    // seventh try would get the default "{}" and raise the count checked below to 7.
    for (int attempt = 0; attempt < 6; ++attempt)
        app.reply("login.php", logintest::FAILED);
    typeLogin(app, "a@b.com", "pw");
    ASSERT_TRUE(app.driver().tap("Submit"));
    app.driver().idle();
    EXPECT_EQ(app.bodiesTo("login.php").size(), 6u);
    ASSERT_TRUE(app.driver().alert());
    EXPECT_EQ(app.driver().alert()->message, app::CONNECTION_ALERT_TEXT);
    // The spinner is reached through the screen's list helper and checked for being hidden, since
    // the object still exists after the login has failed.
    auto screen = std::dynamic_pointer_cast<app::Screen>(app.runtime().scenes().getScene(app::LOGIN_SCENE));
    auto spinner = std::dynamic_pointer_cast<platform::Spinner>(screen->listHelper()->spinner());
    ASSERT_TRUE(spinner);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_EQ(app.driver().find("Email")->text, "Email");
}

TEST(Login, TheBottomButtonsLeadToAccountCreationAndPasswordRecovery)
{
    LoginApp app;
    ASSERT_TRUE(app.driver().tap("Create Account"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), "scripts.CreateLogin");
    // The first button has left the login screen, so it must be entered again before the second
    // can be tapped.
    app.go(app::LOGIN_SCENE);
    ASSERT_TRUE(app.driver().tap("Forgot Password"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), "scripts.ResetPassword");
    EXPECT_FALSE(app.driver().find(app::SECOND_DEVELOPER_LABEL));
}

}
