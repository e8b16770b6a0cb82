// The way in as a player takes it: the real app offscreen against the real game server on loopback,
// account creation with the mailed link, remembered and typed logins, logout, guest play, and a
// mailed password followed by the forced change.

#include "BuildSettings.h"
#include "app/config/AppConfig.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/ChangePassword.h"
#include "app/scripts/shell/CreateLogin2.h"
#include "app/scripts/shell/Digest.h"
#include "app/scripts/shell/Login.h"
#include "app/scripts/shell/RememberedLogin.h"
#include "app/scripts/shell/ResetPassword.h"
#include "app/scripts/shell/StartUp.h"
#include "platform/CurlHttpClient.h"
#include "platform/Digest.h"
#include "platform/TestDriver.h"
#include "tests/e2e/NewDevice.h"
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>

namespace {

using Json = nlohmann::json;

// The shared test server, read the way a player reads the mail it sends.
class WayInServer : public servertest::TestServer {
public:
    std::string baseUrl() const { return config().baseUrl; }

    // The newest mail's text that matches `pattern`; its first group.
    std::string fromMail(const std::string& pattern) const
    {
        // Each match overwrites the one before, so the last matching mail in the outbox wins,
        // which is the newest as long as the outbox keeps sending order. The pattern needs a
        // group: match[1] is empty without one. With no matching mail the result is an empty
        // string, which callers have to check.
        std::string found;
        for (const accounts::Mail& mail : outbox()) {
            std::smatch match;
            if (std::regex_search(mail.body, match, std::regex(pattern)))
                found = match[1].str();
        }
        return found;
    }

    // Returns the HTTP status, so a caller compares it with 200. Without a confirmation mail the
    // request still goes out, with an empty token. This overload hides the base server's
    // followLink that takes an e-mail, so a test in this fixture would have to qualify that one.
    int followLink() const
    {
        // The dot and the question mark are escaped because both are regex operators. The group
        // ends at the first character that is neither letter nor digit, so "confirm.php?token=ab12
        // " gives "ab12".
        std::string token = fromMail("confirm\\.php\\?token=([0-9a-zA-Z]+)");
        return get("/tarrowind/confirm.php?token=" + token).status;
    }
};

using e2e::Device;

// googletest builds a new fixture for each test, so accounts and device files made through these
// members are not handed from one test to the next.
class WayIn : public ::testing::Test {
protected:
    // The path is the same on every call. A second Device opened in one test therefore finds what
    // the first left behind, which is how these tests play a restart of the app.
    std::filesystem::path documents() const { return m_server.folder() / "device"; }
    WayInServer m_server;
};

// Three devices are opened one after another on the same documents. The blocks matter: each
// earlier Device is destroyed before the next opens its files.
TEST_F(WayIn, AnAccountIsMadeFinishedByItsLinkRememberedAndLoggedOutAndInAgain)
{
    // In form-encoded data a plus sign stands for a space and an ampersand separates fields. The
    // address here and the alias below hold them so that sending them unescaped would change the
    // values; the address is compared in full after each login.
    std::string email = "ann+" + platform::secureRandomHex(3) + "@example.com";
    {
        Device device(m_server, documents());
        device.tap("Create Account");
        device.type("Email", email);
        device.type("Alias", "Ann & Co");
        device.type("Password", "Secret 1");
        device.type("Repeat Password", "Secret 1");
        device.type("Location", "Harbour");
        device.tap("Next");
        device.tap("avatar 1");
        device.tap("Create Account");
        EXPECT_TRUE(device.driver().isShowing(app::ACCOUNT_MAILED_TEXT));
        device.tap("OK");
        EXPECT_EQ(device.driver().scene(), app::HELP_TOUR_SCENE);

        // Before the link is followed the server refuses the login and says why.
        device.driver().runtime().gotoScene(app::LOGIN_SCENE);
        device.driver().idle();
        // The password is right, so the refusal can come only from the account being unfinished.
        device.logIn(email, "Secret 1");
        EXPECT_EQ(device.driver().scene(), app::LOGIN_SCENE);
        EXPECT_TRUE(device.driver().isShowing(
            "Your account is not finished yet.  Open the email we sent you and follow its link, then log in."));

        ASSERT_EQ(m_server.followLink(), 200);
        // Nothing is typed again: the form must still hold the address and password from the
        // refused attempt, and the same login now succeeds.
        device.tap("Submit");
        ASSERT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
        EXPECT_EQ(device.state().m_email, email);
        EXPECT_TRUE(device.state().m_session);
    }
    {
        // No login is typed in this block before the first check, so reaching the games list
        // proves that the earlier login was remembered.
        Device device(m_server, documents());
        EXPECT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
        EXPECT_EQ(device.state().m_email, email);
        device.logOut();
        device.logIn(email, "Secret 1");
        EXPECT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
    }
    // This start follows a logout and a new typed login, so it shows that logging out does not
    // stop the next login from being remembered.
    Device again(m_server, documents());
    EXPECT_EQ(again.driver().scene(), app::LIST_OF_GAMES_SCENE);
    EXPECT_EQ(again.state().m_email, email);
}

TEST_F(WayIn, AGuestPlaysInAndComesBackAfterALogoutWithANewSession)
{
    Device device(m_server, documents());
    device.tap("Play As Guest");
    ASSERT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
    // A missing id becomes an empty string here. The later comparison still fails in that case,
    // since an empty optional never equals a string.
    std::string guest = device.state().m_playerID.value_or("");
    // A copy, taken before the logout changes the state, so that the two sessions can be compared
    // afterwards.
    std::optional<std::string> firstSession = device.state().m_session;
    ASSERT_TRUE(firstSession);
    // Moves the driver's time on so that the games list polls again. Still being on the list
    // afterwards shows that the session holds beyond the first load.
    device.driver().advance(31000);
    device.driver().idle();
    EXPECT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);

    device.logOut();
    device.tap("Play As Guest");
    ASSERT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
    // The id must outlive the logout while the session must not: same guest, new session. Both
    // sessions were asserted to exist, so the inequality below compares two real values.
    EXPECT_EQ(device.state().m_playerID, guest);
    ASSERT_TRUE(device.state().m_session);
    EXPECT_NE(device.state().m_session, firstSession);
    device.driver().advance(31000);
    device.driver().idle();
    EXPECT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
}

TEST_F(WayIn, AMailedPasswordOpensTheAccountAndMustBeReplaced)
{
    std::string email = "bo" + platform::secureRandomHex(3) + "@example.com";
    {
        Device device(m_server, documents());
        device.tap("Create Account");
        device.type("Email", email);
        device.type("Alias", "Bo");
        device.type("Password", "first");
        device.type("Repeat Password", "first");
        // Location is left blank on this account, and the way on to the avatars must still open.
        device.tap("Next");
        device.tap("avatar 1");
        device.tap("Create Account");
        ASSERT_EQ(m_server.followLink(), 200);

        device.driver().runtime().gotoScene(app::LOGIN_SCENE);
        device.driver().idle();
        device.tap("Forgot Password");
        device.type(app::RESET_PROMPT_TEXT, email);
        device.tap("Submit");
        EXPECT_TRUE(device.driver().isShowing(app::RESET_SENT_TEXT));
        device.tap("OK");

        // The group takes everything up to the next white space, so a password with punctuation is
        // read whole. The confirmation mail does not match this pattern and is passed over.
        std::string mailed = m_server.fromMail("Your new password is: (\\S+)");
        ASSERT_FALSE(mailed.empty());
        // The tick is on by default, so this tap takes it off. It has to come before logIn, which
        // submits the form.
        ASSERT_TRUE(device.driver().tap("remember"));
        device.logIn(email, mailed);
        ASSERT_EQ(device.driver().scene(), app::CHANGE_PASSWORD_SCENE);

        // The new password is entered correctly twice, so the old one is the sole reason for the
        // refusal. After it just the old password is typed again, which needs the other two fields
        // to keep their text.
        device.type("Enter Old Password", "wrong");
        device.type("Enter New Password", "second");
        device.type("Repeat Password", "second");
        device.tap("Submit");
        EXPECT_TRUE(device.driver().isShowing("Your old password is not correct."));
        device.type("Enter Old Password", mailed);
        device.tap("Submit");
        ASSERT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
        device.logOut();
        // The password from account creation must no longer work, even though the account has
        // since been opened with the mailed one. The address stays in the form, so the next
        // attempt types a password alone.
        device.logIn(email, "first");
        EXPECT_EQ(device.driver().scene(), app::LOGIN_SCENE);
        device.type("Password", "second");
        device.tap("Submit");
        EXPECT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
    }
    // The mailed password's login was not ticked; the last one was, and the next start resumes it.
    Device again(m_server, documents());
    EXPECT_EQ(again.driver().scene(), app::LIST_OF_GAMES_SCENE);
}

}

namespace {

TEST_F(WayIn, TheHistoryPageIsOnTheServerTheAppUsesAndALogoutEndsTheSessionThere)
{
    Device device(m_server, documents());
    device.tap("Play As Guest");
    ASSERT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
    // Id and session are copied before the logout, because they are sent to the server by hand
    // once the app has given them up.
    std::string guest = device.state().m_playerID.value_or("");
    std::string session = device.state().m_session.value_or("");
    device.tap("More");
    device.tap("Settings");
    device.tap("Download History");
    // The cast gives null when the runtime uses another kind of opener. The assertion tests the
    // pointer first, so neither opened() nor back() is reached on null or on an empty record.
    auto* opener = dynamic_cast<platform::RecordingUrlOpener*>(&device.driver().runtime().urlOpener());
    ASSERT_TRUE(opener && !opener->opened().empty());
    EXPECT_EQ(opener->opened().back(), m_server.baseUrl() + "/GetHistory.php");

    device.tap("Back");
    device.logOut();
    // Lets the logout finish before the server is asked directly; otherwise the old session might
    // still be open when the post arrives.
    device.driver().idle();
    Json refused = m_server.post("getYourTurnGames.php", { { "playerID", guest }, { "session", session } });
    // A reply without "relogin" yields JSON null, which is not equal to true, so a missing field
    // fails the test. The reply must be a JSON object, as value() throws on other kinds.
    EXPECT_EQ(refused.value("relogin", Json()), true) << refused.dump();
}

}

namespace {

// A device of an earlier version: its documents (and their protected neighbour) hold only this file.
void writeDeviceFile(const std::filesystem::path& folder, const std::string& name, const Json& record)
{
    // No Device may be open on this folder during the call. The protected folder is a sibling, not
    // a child ("device" and "device-protected"), so it needs its own removal. An absent folder is
    // no error for remove_all.
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(folder.string() + "-protected");
    std::filesystem::create_directories(folder);
    // A file stream does not create folders, hence the line before. The stream is a temporary,
    // closed at the end of this statement, so the record is on disk before a Device reads it.
    std::ofstream(folder / name) << record.dump();
}

// A remembered login of an earlier version (player, digest and e-mail, no session) logs in again at start-up
// and is kept with the new session; one the server refuses leaves the player on the login screen, told why.
TEST_F(WayIn, ARememberedLoginWithoutASessionLogsInAgainOrIsRefusedByTheServerItself)
{
    // The account is made straight on the server, not through the screens, so the device has no
    // trace of it but the file written next.
    servertest::Login ann = m_server.createAccount("ann" + platform::secureRandomHex(3) + "@example.com", "Secret 1", "Ann");
    writeDeviceFile(documents(), "remember.txt", { { "remember", ann.playerID }, { "hash", ann.digest }, { "email", ann.email } });
    {
        Device device(m_server, documents());
        ASSERT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
        EXPECT_EQ(device.state().m_playerID, ann.playerID);
        ASSERT_TRUE(device.state().m_session);
        device.driver().advance(31000);
        device.driver().idle();
        EXPECT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE) << "the new session is good";
        // A second store is built over the device's own storage to read what was really written,
        // rather than what the running app holds in memory.
        auto kept = app::RememberedLoginStore(device.driver().runtime().protectedStorage(), device.driver().runtime().documents()).read();
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->session, device.state().m_session);
    }
    // Id and address stay right and just the digest is changed, so the server has to refuse the
    // login on the digest.
    writeDeviceFile(documents(), "remember.txt", { { "remember", ann.playerID }, { "hash", "0123" }, { "email", ann.email } });
    Device refused(m_server, documents());
    EXPECT_EQ(refused.driver().scene(), app::LOGIN_SCENE);
    EXPECT_FALSE(refused.state().m_session);
    // The same bad digest is posted directly to learn the server's own wording, which the screen
    // must then show. This keeps the text out of the test.
    Json why = m_server.post("login.php", { { "email", ann.email }, { "password", "0123" } });
    EXPECT_TRUE(refused.driver().isShowing(why.value("message", "?"))) << why.dump();
    // The refused record must be gone from storage too, or the next start would try it again. The
    // typed login below shows that the account itself still works.
    EXPECT_FALSE(app::RememberedLoginStore(refused.driver().runtime().protectedStorage(), refused.driver().runtime().documents()).read());
    refused.logIn(ann.email, "Secret 1");
    EXPECT_EQ(refused.driver().scene(), app::LIST_OF_GAMES_SCENE);
}

// A guest file of an earlier version holds the id alone. An id the server does not know becomes this device's
// guest with a secret of its own; an id the server knows (someone's guest, with its secret) is not taken over:
// a new guest is made and the player is told.
TEST_F(WayIn, AGuestFileWithOnlyAnIdGetsInAsThatGuestOrAsANewOne)
{
    // A fresh random id, so the server cannot be expected to hold a guest under it.
    std::string unknown = platform::secureRandomHex(16);
    writeDeviceFile(documents(), "guest.txt", { { "playerID", unknown } });
    {
        Device device(m_server, documents());
        device.tap("Play As Guest");
        ASSERT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
        EXPECT_EQ(device.state().m_playerID, unknown);
        ASSERT_TRUE(device.state().m_session);
        device.driver().advance(31000);
        device.driver().idle();
        EXPECT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
        // The id was taken on as it stood, so there is nothing to tell the player; the alert
        // belongs to the second case below.
        EXPECT_FALSE(device.driver().alert());
    }
    servertest::Login someone = m_server.createGuest();
    writeDeviceFile(documents(), "guest.txt", { { "playerID", someone.playerID } });
    Device device(m_server, documents());
    device.tap("Play As Guest");
    // Asserted before the message is read, because the next line dereferences the alert.
    ASSERT_TRUE(device.driver().alert());
    EXPECT_EQ(device.driver().alert()->message, app::GUEST_REPLACED_TEXT);
    device.tap("OK");
    ASSERT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
    EXPECT_NE(device.state().m_playerID, someone.playerID);
    EXPECT_TRUE(device.state().m_session);
    Json stillTheirs = m_server.post("getYourTurnGames.php", { { "playerID", someone.playerID }, { "session", someone.session } });
    // Here a reply without "relogin" passes, since null differs from true. Only an explicit demand
    // to log in again fails.
    EXPECT_NE(stillTheirs.value("relogin", Json()), true) << "the other guest's session is untouched";
}

// Compares the end of the URL, with the slash included so that a longer script name ending the
// same way is not counted. A URL with a query after the script name is not counted either.
size_t sentTo(Device& device, const std::string& script)
{
    size_t count = 0;
    for (const auto& request : device.driver().requests())
        count += request.url.ends_with("/" + script) ? 1 : 0;
    return count;
}

// Two quick presses make one guest; two quick presses of Submit send one login.
TEST_F(WayIn, QuickSecondPressesWaitForTheFirstReply)
{
    Device device(m_server, documents());
    // Both presses go through the driver directly, with idle() called just once after them, so the
    // second lands before the first has been waited for.
    ASSERT_TRUE(device.driver().tap("Play As Guest"));
    ASSERT_TRUE(device.driver().tap("Play As Guest"));
    device.driver().idle();
    EXPECT_EQ(sentTo(device, "createLogin.php"), 1u);
    EXPECT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);

    device.logOut();
    // The login cannot succeed, so the app stays on the form and a second request would have every
    // chance to go out.
    device.type("Email", "nobody@example.com");
    device.type("Password", "x");
    ASSERT_TRUE(device.driver().tap("Submit"));
    ASSERT_TRUE(device.driver().tap("Submit"));
    device.driver().idle();
    EXPECT_EQ(sentTo(device, "login.php"), 1u);
}

}
