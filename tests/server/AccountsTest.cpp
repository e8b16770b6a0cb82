// The way in over HTTP: guests, accounts and their mailed link, login, reset and change of
// passwords, device registration.

#include "tests/server/ServerFixture.h"

#include "server/accounts/Crypto.h"
#include "server/store/Database.h"
#include "server/store/Migrations.h"

#include <gmock/gmock.h>

namespace servertest {
namespace {

using ::testing::HasSubstr;

constexpr const char* CREATED
    = "An email has been sent to your account.  Open the email and follow the link to finish creating your account.";
// One text serves for a wrong password, an unknown address, a guest and the computer, so the
// answer doesn't tell which of them it was.
constexpr const char* WRONG = "The email address or password is not correct.";

// The login data is JSON inside a JSON string, so it needs a second parse. On a refused login the
// key is absent and at throws, which is why the tests assert the result first.
nlohmann::json loginData(const nlohmann::json& reply)
{
    return nlohmann::json::parse(reply.at("loginData").get<std::string>());
}

// Takes the ten characters after the first "is: " in the body. The wording of the mail must keep
// that marker directly before the password and nowhere earlier.
std::string mailedPassword(const accounts::Mail& mail)
{
    return mail.body.substr(mail.body.find("is: ") + 4, 10);
}

class AccountsTest : public ServerTest {
protected:
    // Opens its own connection to the server's database file and returns the first column of the
    // first row. -1 stands for no row and can't be mistaken for a count.
    int rows(const std::string& sql)
    {
        store::Database db(m_server.databasePath());
        auto statement = db.query(sql);
        return statement.step() ? int(statement.integer(0)) : -1;
    }
};

TEST_F(AccountsTest, AGuestComesBackWithItsSecretOnly)
{
    Login guest = m_server.createGuest();
    EXPECT_EQ(guest.session.size(), 64u);
    // A guest sends its player id as the e-mail address and -1 as the avatar. Repeating the
    // creation with the same secret is how it logs in again: the reply carries a new session and
    // no second account appears.
    Fields again { { "playerID", guest.playerID }, { "password", guest.digest }, { "location", "" }, { "avatarID", "-1" },
        { "alias", "Guest123456" }, { "email", guest.playerID }, { "guest", "1" } };
    auto repeat = m_server.post("createLogin.php", again);
    EXPECT_EQ(repeat["result"], true);
    EXPECT_NE(repeat["session"], guest.session);

    // Entry 1 is the password, so the order of the list above matters. The new value has the form
    // of a real secret, which makes the refusal one of ownership and not of format.
    again[1].second = accounts::randomHex(16);
    EXPECT_EQ(m_server.post("createLogin.php", again),
        nlohmann::json({ { "result", false }, { "message", "This guest account belongs to another device." } }));
    // A guest never logs in by e-mail, not even with its own id and secret.
    EXPECT_EQ(m_server.post("login.php", { { "email", guest.playerID }, { "password", guest.digest } })["message"], WRONG);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM accounts WHERE kind = 'guest'"), 1);
}

TEST_F(AccountsTest, AnAccountLogsInOnlyOnceItsMailedLinkWasFollowed)
{
    std::string id = newPlayerID();
    auto created = m_server.requestAccount(id, "Ann.Lee+cards@Example.com", "pass word", "Ann & Co", "Köln", "7");
    EXPECT_EQ(created, nlohmann::json({ { "result", true }, { "message", CREATED } }));
    // The password is right, so it is the unfollowed link alone that stops this login, and no
    // session may slip into the reply.
    auto refused = m_server.logIn("Ann.Lee+cards@Example.com", "pass word");
    EXPECT_EQ(refused["result"], false);
    EXPECT_THAT(refused["message"].get<std::string>(), HasSubstr("follow its link"));
    EXPECT_FALSE(refused.contains("session"));

    auto mails = m_server.outbox();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].recipient, "Ann.Lee+cards@Example.com");
    EXPECT_THAT(mails[0].body, HasSubstr(m_server.config().baseUrl + "/confirm.php?token="));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(m_server.config().mailFolder) / mails[0].fileName));
    auto page = m_server.get("/tarrowind/confirm.php?token=" + linkToken(mails[0].body));
    EXPECT_EQ(page.status, 200);
    EXPECT_THAT(page.contentType, HasSubstr("text/html"));
    EXPECT_THAT(page.body, HasSubstr("Your account is ready."));

    // The address is found whatever its case.
    auto login = m_server.logIn("ann.lee+CARDS@example.COM", "pass word");
    ASSERT_EQ(login["result"], true);
    EXPECT_EQ(login["session"].get<std::string>().size(), 64u);
    // The address comes back as it was entered at creation, not as typed at this login, and the
    // ampersand in the alias is not escaped.
    EXPECT_EQ(loginData(login), nlohmann::json({ { "playerID", id }, { "email", "Ann.Lee+cards@Example.com" },
                                    { "alias", "Ann & Co" }, { "reset_password", "0" } }));
    // Comparing parsed objects ignores the order of keys, so the raw text is checked as well. The
    // default nlohmann object sorts its keys and would put alias first; the player id has to lead
    // here.
    EXPECT_EQ(login["loginData"].get<std::string>().rfind("{\"playerID\":", 0), 0u);
}

TEST_F(AccountsTest, TheFinishingLinkWorksOnce)
{
    m_server.requestAccount(newPlayerID(), "once@example.com", "pw");
    std::string token = linkToken(m_server.outbox().at(0).body);
    EXPECT_EQ(m_server.get("/tarrowind/confirm.php?token=" + token).status, 200);
    // Following the link again is answered as a success with another text, because the account
    // exists by then; 404 is kept for tokens that match nothing.
    auto second = m_server.get("/tarrowind/confirm.php?token=" + token);
    EXPECT_EQ(second.status, 200);
    EXPECT_THAT(second.body, HasSubstr("already finished"));
    // Another value of 64 characters, the real token short of its first character, markup and
    // nothing at all. They are encoded to survive the query string, and the page must not repeat
    // the markup it was given.
    for (const std::string& bad : { std::string(64, '0'), token.substr(1), std::string("<script>"), std::string() }) {
        auto page = m_server.get("/tarrowind/confirm.php?token=" + encodeValue(bad));
        EXPECT_EQ(page.status, 404) << bad;
        EXPECT_THAT(page.body, HasSubstr("This link is not valid."));
        EXPECT_THAT(page.body, ::testing::Not(HasSubstr("<script>")));
    }
}

TEST_F(AccountsTest, WrongPasswordsUnknownAddressesAndTheComputerAreRefused)
{
    m_server.createAccount("known@example.com", "right");
    struct Case {
        std::string email;
        std::string digest;
        const char* message;
    };
    // The digest of "Right" shows that the case of a password counts, unlike that of an address.
    // The computer account has no password hash, so nothing can match it. An unreadable digest
    // gets the general refusal, whereas an empty field is reported as missing. The address with
    // quotes is compared as plain text.
    const Case cases[] = {
        { "known@example.com", m_server.digest("wrong"), WRONG },
        { "known@example.com", m_server.digest("Right"), WRONG },
        { "unknown@example.com", m_server.digest("right"), WRONG },
        { "computer", m_server.digest(""), WRONG },
        { "known@example.com", "not-a-digest", WRONG },
        { "known@example.com", "", "Please enter your email and password." },
        { "", m_server.digest("right"), "Please enter your email and password." },
        { "known@example.com' OR '1'='1", m_server.digest("right"), WRONG },
    };
    for (const auto& c : cases) {
        auto reply = m_server.post("login.php", { { "email", c.email }, { "password", c.digest } });
        EXPECT_EQ(reply, nlohmann::json({ { "result", false }, { "message", c.message } })) << c.email;
    }
}

TEST_F(AccountsTest, ASecondIdenticalCreationOverwritesNothing)
{
    std::string id = newPlayerID();
    EXPECT_EQ(m_server.requestAccount(id, "twice@example.com", "pw", "First")["result"], true);
    // A client that lost the first reply may send the same request again. It gets the same answer,
    // but no second mail goes out and no second row is written.
    EXPECT_EQ(m_server.requestAccount(id, "twice@example.com", "pw", "First"),
        nlohmann::json({ { "result", true }, { "message", CREATED } }));
    EXPECT_EQ(m_server.outbox().size(), 1u);

    // The same id with other values, or the address under another id, changes nothing either.
    EXPECT_EQ(m_server.requestAccount(id, "twice@example.com", "pw", "Second")["result"], false);
    EXPECT_EQ(m_server.requestAccount(id, "twice@example.com", "other")["result"], false);
    EXPECT_EQ(m_server.requestAccount(id, "else@example.com", "pw", "First")["result"], false);
    // A new player id with the address in capitals: the address is compared without regard to case
    // and is taken even before its link was followed.
    auto taken = m_server.requestAccount(newPlayerID(), "TWICE@example.com", "pw", "First");
    EXPECT_EQ(taken["message"], "This email address is already in use.  Log in or choose another address.");

    // The link of the first mail still works, and the login returns the first password's account
    // with the first alias, so none of the refused requests left a trace.
    m_server.followLink("twice@example.com");
    auto login = m_server.logIn("twice@example.com", "pw");
    ASSERT_EQ(login["result"], true);
    EXPECT_EQ(loginData(login)["alias"], "First");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM accounts WHERE kind = 'account'"), 1);
    EXPECT_EQ(m_server.outbox().size(), 1u);
}

TEST_F(AccountsTest, BadCreationFieldsAreRefusedAndChangeNothing)
{
    const std::string id = newPlayerID();
    const std::string digest = m_server.digest("pw");
    // A request that passes as it stands. Each case below changes a single field of it, so the
    // message can be traced to that field.
    const Fields good { { "playerID", id }, { "password", digest }, { "location", "Here" }, { "avatarID", "3" },
        { "alias", "Al" }, { "email", "al@example.com" }, { "guest", "0" } };
    struct Case {
        const char* field;
        std::string value;
        const char* message;
    };
    // Several values sit one step past a limit: an alias of 41, a location of 61, and an address
    // of 250 + 5 = 255. The ids of 32 capitals or with slashes have the right length but the wrong
    // characters. The text cases include a stray byte, a two-byte character cut in half and an
    // encoded surrogate, none of them valid UTF-8. An avatar of -1 belongs to guests, and 07 fails
    // for its leading zero.
    const Case cases[] = {
        { "playerID", "", "The player id is not valid." },
        { "playerID", id.substr(1), "The player id is not valid." },
        { "playerID", std::string(32, 'A'), "The player id is not valid." },
        { "playerID", "../../../etc/passwd0000000000000", "The player id is not valid." },
        { "password", "", "The password could not be read.  Please try again." },
        { "password", "secret", "The password could not be read.  Please try again." },
        { "email", "", "You have entered an invalid email address." },
        { "email", "al@example.c", "You have entered an invalid email address." },
        { "email", "no-at-sign.com", "You have entered an invalid email address." },
        { "email", "@example.com", "You have entered an invalid email address." },
        { "email", "al@.com", "You have entered an invalid email address." },
        { "email", "al@example.com\r\nBcc: x@y.zz", "You have entered an invalid email address." },
        { "email", "al\xFF@example.com", "You have entered an invalid email address." },
        { "email", std::string(250, 'a') + "@b.cc", "The email address is too long (at most 254 characters)." },
        { "alias", "", "Please enter an alias." },
        { "alias", std::string(41, 'a'), "The alias is too long (at most 40 characters)." },
        { "alias", "bad\xC3", "The alias holds characters that cannot be read." },
        { "location", std::string(61, 'a'), "The location is too long (at most 60 characters)." },
        { "location", "\xED\xA0\x80", "The location holds characters that cannot be read." },
        { "avatarID", "", "Please choose an avatar." },
        { "avatarID", "0", "Please choose an avatar." },
        { "avatarID", "17", "Please choose an avatar." },
        { "avatarID", "-1", "Please choose an avatar." },
        { "avatarID", "07", "Please choose an avatar." },
        { "guest", "", "The kind of account is missing." },
        { "guest", "2", "The kind of account is missing." },
    };
    for (const auto& c : cases) {
        Fields fields = good;
        // The field is looked up by name, so the cases don't depend on the order in the good
        // request.
        for (auto& field : fields) {
            if (field.first == c.field)
                field.second = c.value;
        }
        EXPECT_EQ(m_server.post("createLogin.php", fields), nlohmann::json({ { "result", false }, { "message", c.message } }))
            << c.field << "=" << c.value;
    }
    // The one account is the computer's, which the schema brings along. Refused requests store
    // nothing, which also leaves the player id free for the last request.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM accounts"), 1);
    EXPECT_TRUE(m_server.outbox().empty());

    // The longest values allowed, counted in characters, pass.
    Fields longest = good;
    // 30 + 15 + 2 + 13 is 60 characters but 62 bytes, as each of the two umlauts takes two. A
    // limit counted in bytes would refuse it. The indices follow the order of the good request: 2
    // is the location, 4 the alias, 5 the address.
    longest[2].second = std::string(30, 'a') + std::string(15, 'x') + "\xC3\xBC\xC3\xBC" + std::string(13, 'y');
    // 39 letters and a euro sign of three bytes: 40 characters in 42 bytes.
    longest[4].second = std::string(39, 'a') + "\xE2\x82\xAC";
    longest[5].second = std::string(248, 'a') + "@b.cc";
    EXPECT_EQ(m_server.post("createLogin.php", longest)["result"], true);
}

TEST_F(AccountsTest, BadGuestFieldsAreRefused)
{
    const std::string id = newPlayerID();
    // For a guest the address must equal the player id and the avatar must be -1, so another id as
    // the address and an avatar fit for an account are both refused below.
    const Fields good { { "playerID", id }, { "password", accounts::randomHex(16) }, { "location", "" }, { "avatarID", "-1" },
        { "alias", "Guest654321" }, { "email", id }, { "guest", "1" } };
    const std::pair<const char*, std::string> cases[] = {
        { "password", "" },
        { "email", newPlayerID() },
        { "avatarID", "3" },
        { "playerID", "guest" },
    };
    for (const auto& [field, value] : cases) {
        Fields fields = good;
        for (auto& entry : fields) {
            if (entry.first == field)
                entry.second = value;
        }
        EXPECT_EQ(m_server.post("createLogin.php", fields)["result"], false) << field;
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM accounts"), 1);
    // The unchanged request goes through at the end, which shows that the refusals came from the
    // altered field and not from the rest.
    EXPECT_EQ(m_server.post("createLogin.php", good)["result"], true);
}

TEST_F(AccountsTest, AMailedPasswordMarksTheLoginUntilThePasswordIsChanged)
{
    m_server.createAccount("reset@example.com", "old");
    auto reset = m_server.post("resetPassword.php", { { "tag", "Reset@Example.com" } });
    EXPECT_EQ(reset, nlohmann::json({ { "result", true }, { "message", "A new password has been sent to your email." } }));
    auto mails = m_server.outbox();
    // The first mail is the one that finished the account, so the new password is in the second.
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[1].recipient, "reset@example.com");
    std::string password = mailedPassword(mails[1]);

    auto mailed = m_server.logIn("reset@example.com", password);
    ASSERT_EQ(mailed["result"], true);
    EXPECT_EQ(loginData(mailed)["reset_password"], "1");
    // Built by hand because this session comes from a login with the mailed password. The values
    // stand in the order player id, session, address, digest.
    Login player { loginData(mailed)["playerID"], mailed["session"], "reset@example.com", m_server.digest(password) };

    // Logging in with the mailed password has made it the account's password, so the earlier one
    // no longer counts as the old password, even in a valid session.
    auto wrongOld = m_server.postAs(player, "changePassword.php",
        { { "oldPassword", m_server.digest("old") }, { "newPassword", m_server.digest("new") }, { "email", player.email } });
    EXPECT_EQ(wrongOld, nlohmann::json({ { "result", false }, { "message", "Your old password is not correct." } }));
    // The address in capitals is accepted as the player's own, as it is at login.
    auto changed = m_server.postAs(player, "changePassword.php",
        { { "oldPassword", player.digest }, { "newPassword", m_server.digest("new") }, { "email", "RESET@example.com" } });
    EXPECT_EQ(changed, nlohmann::json({ { "result", true }, { "message", "Your password has been changed." } }));

    auto after = m_server.logIn("reset@example.com", "new");
    ASSERT_EQ(after["result"], true);
    EXPECT_EQ(loginData(after)["reset_password"], "0");
    // After the change both earlier passwords are dead: the mailed one and the one from before the
    // reset.
    EXPECT_EQ(m_server.logIn("reset@example.com", password)["result"], false);
    EXPECT_EQ(m_server.logIn("reset@example.com", "old")["result"], false);
}

TEST_F(AccountsTest, OnlyALoginWithAMailedPasswordAsksForANewOne)
{
    m_server.createAccount("mark@example.com", "old");
    // Asking for a reset changes nothing about the present password; the mailed one waits beside
    // it until it is used.
    ASSERT_EQ(m_server.post("resetPassword.php", { { "tag", "mark@example.com" } })["result"], true);
    const std::string password = mailedPassword(m_server.outbox().back());
    // Anyone may have asked for the mail: the player's own password logs in as before.
    auto own = m_server.logIn("mark@example.com", "old");
    ASSERT_EQ(own["result"], true);
    EXPECT_EQ(loginData(own)["reset_password"], "0");
    // The first pass uses the mailed password while it is still pending, and that login turns it
    // into the account's password. The second pass then logs in with it as an ordinary one, and
    // the mark has to stay until the player changes it.
    for (const char* which : { "the mailed password", "the password it became" }) {
        auto mailed = m_server.logIn("mark@example.com", password);
        ASSERT_EQ(mailed["result"], true) << which;
        EXPECT_EQ(loginData(mailed)["reset_password"], "1") << which;
    }
}

TEST_F(AccountsTest, AChangeNeedsTheCallersOwnAddressAndReadableDigests)
{
    Login ann = m_server.createAccount("ann@example.com", "pw");
    m_server.createAccount("bob@example.com", "pw");
    // A valid session with a foreign address is treated like a missing session: the client is told
    // to log in again.
    auto other = m_server.postAs(ann, "changePassword.php",
        { { "oldPassword", ann.digest }, { "newPassword", m_server.digest("x") }, { "email", "bob@example.com" } });
    EXPECT_EQ(other["relogin"], true);
    // The new password must arrive as a digest. Plain text is refused, or it would be stored as
    // something no later login could match.
    auto unreadable = m_server.postAs(ann, "changePassword.php",
        { { "oldPassword", ann.digest }, { "newPassword", "plain text" }, { "email", ann.email } });
    EXPECT_EQ(unreadable["result"], false);
    auto noSession = m_server.post("changePassword.php",
        { { "oldPassword", ann.digest }, { "newPassword", m_server.digest("x") }, { "email", ann.email } });
    EXPECT_EQ(noSession["relogin"], true);
    // Both accounts still open with their first password, so none of the three requests changed
    // anything.
    EXPECT_EQ(m_server.logIn("bob@example.com", "pw")["result"], true);
    EXPECT_EQ(m_server.logIn("ann@example.com", "pw")["result"], true);
}

TEST_F(AccountsTest, ResetsAreNeutralAndLimitedPerAddress)
{
    m_server.createAccount("limit@example.com", "pw");
    const nlohmann::json sent = { { "result", true }, { "message", "A new password has been sent to your email." } };
    // An unknown address gets the same reply as a known one, so the answer doesn't show who has an
    // account. The outbox tells the difference: it still holds nothing but the creation mail.
    EXPECT_EQ(m_server.post("resetPassword.php", { { "tag", "nobody@example.com" } }), sent);
    EXPECT_EQ(m_server.outbox().size(), 1u);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_server.post("resetPassword.php", { { "tag", "limit@example.com" } }), sent);
    // The fourth request within the hour is refused, and writing the address in capitals doesn't
    // start a new count. That leaves 1 + 3 = 4 mails.
    auto fourth = m_server.post("resetPassword.php", { { "tag", "LIMIT@example.com" } });
    EXPECT_EQ(fourth["result"], false);
    EXPECT_EQ(fourth["message"], "Too many new passwords were asked for this address.  Please try again in an hour.");
    EXPECT_EQ(m_server.outbox().size(), 4u);
    // Moves the server's clock by exactly an hour instead of waiting; at 3600 seconds the earlier
    // requests have stopped counting.
    m_server.clock().advance(3600);
    EXPECT_EQ(m_server.post("resetPassword.php", { { "tag", "limit@example.com" } }), sent);
    EXPECT_EQ(m_server.outbox().size(), 5u);

    EXPECT_EQ(m_server.post("resetPassword.php", { { "tag", "" } })["message"], "Please enter your email address.");
    // A line break inside an address is refused, as it would otherwise reach the head of the mail.
    EXPECT_EQ(m_server.post("resetPassword.php", { { "tag", "a\nb@example.com" } })["result"], false);
}

TEST_F(AccountsTest, DevicesFollowTheirNewestPlayer)
{
    Login ann = m_server.createAccount("dev1@example.com");
    Login bob = m_server.createAccount("dev2@example.com");
    const std::string secret = accounts::randomHex(16);
    // The session is last and the player id first; the changes made further down by position and
    // with pop_back rely on this order.
    auto registration = [&](const Login& who, const std::string& token) {
        return Fields { { "playerID", who.playerID }, { "deviceID", token }, { "platform", "2" }, { "deviceType", "iPhone 5s" },
            { "appBundle", "com.tarrowind.game" }, { "deviceSecret", secret }, { "session", who.session } };
    };
    const nlohmann::json accepted = { { "result", true } };
    auto device = [&]() {
        store::Database db(m_server.databasePath());
        // The window count puts the size of the whole table beside the row that is read, so one
        // string shows both the newest owner and that no second row was added.
        auto statement = db.query("SELECT player_id, device_type, version, COUNT(*) OVER () FROM devices");
        return statement.step() ? statement.text(0) + "|" + statement.text(1) + "|" + statement.text(2) + "|"
                + std::to_string(statement.integer(3))
                                : std::string();
    };
    EXPECT_EQ(m_server.post("registerDevice.php", registration(ann, "tok-1")), accepted);
    EXPECT_EQ(m_server.post("registerDevice.php", registration(ann, "tok-1")), accepted);
    EXPECT_EQ(device(), ann.playerID + "|iPhone 5s|217|1");
    // The same token with the same device secret but another player, as when somebody else logs in
    // on the phone. The row changes its owner and stays the only one.
    EXPECT_EQ(m_server.post("registerDevice.php", registration(bob, "tok-1")), accepted);
    EXPECT_EQ(device(), bob.playerID + "|iPhone 5s|217|1");

    // Before a login, and without a token, there is nothing to keep.
    Fields anonymous = registration(ann, "tok-2");
    // Empties the player id and drops the session. Such a request is accepted, so a client may
    // send it before login, yet it stores nothing; the token "nil" is handled the same way.
    anonymous[0].second = "";
    anonymous.pop_back();
    EXPECT_EQ(m_server.post("registerDevice.php", anonymous), accepted);
    EXPECT_EQ(m_server.post("registerDevice.php", registration(ann, "nil")), accepted);
    EXPECT_EQ(device(), bob.playerID + "|iPhone 5s|217|1");

    Fields someoneElse = registration(ann, "tok-3");
    // Ann's session with Bob's player id: the two must agree, or the caller is sent back to the
    // login.
    someoneElse[0].second = bob.playerID;
    EXPECT_EQ(m_server.post("registerDevice.php", someoneElse)["relogin"], true);
    Fields badPlatform = registration(ann, "tok-3");
    badPlatform[2].second = "9";
    EXPECT_EQ(m_server.post("registerDevice.php", badPlatform)["message"], "The platform is not valid.");
    EXPECT_EQ(device(), bob.playerID + "|iPhone 5s|217|1");
}

TEST_F(AccountsTest, ATokenMovesToAnotherPlayerOnlyFromItsOwnDevice)
{
    Login ann = m_server.createAccount("ann@example.com");
    Login eve = m_server.createAccount("eve@example.com");
    Login bob = m_server.createAccount("bob@example.com");
    const std::string annPhone = accounts::randomHex(16);
    // The token is the same in all calls, so just the player and the secret vary from one to the
    // next.
    auto registerAs = [&](const Login& who, const std::string& secret) {
        return m_server.postAs(who, "registerDevice.php",
            { { "playerID", who.playerID }, { "deviceID", "ann-token" }, { "platform", "1" }, { "deviceType", "Pixel" },
                { "appBundle", "com.tarrowind.game" }, { "deviceSecret", secret } });
    };
    auto owner = [&] {
        store::Database db(m_server.databasePath());
        auto statement = db.query("SELECT player_id FROM devices WHERE token = 'ann-token'");
        return statement.step() ? statement.text(0) : std::string();
    };
    const nlohmann::json taken = { { "result", false }, { "message", "This device token is registered by another device." } };

    ASSERT_EQ(registerAs(ann, annPhone)["result"], true);
    // A stranger who learned the token cannot take it, with any secret or none.
    EXPECT_EQ(registerAs(eve, accounts::randomHex(16)), taken);
    EXPECT_EQ(registerAs(eve, "")["message"], "The device secret is not valid.");
    EXPECT_EQ(registerAs(eve, annPhone.substr(0, 31) + "Z")["result"], false);
    EXPECT_EQ(owner(), ann.playerID);

    // Its own player may renew the secret; from then on only the new one moves the token.
    const std::string reinstalled = accounts::randomHex(16);
    // The registered player doesn't need the former secret, so a reinstalled app that lost it can
    // go on. The new secret replaces the stored one.
    ASSERT_EQ(registerAs(ann, reinstalled)["result"], true);
    // Bob fails with the secret from before and succeeds with the current one, so it is the secret
    // that moves a token to another player, not his login.
    EXPECT_EQ(registerAs(bob, annPhone), taken);
    EXPECT_EQ(owner(), ann.playerID);
    EXPECT_EQ(registerAs(bob, reinstalled)["result"], true);
    EXPECT_EQ(owner(), bob.playerID);
    // Having owned the token once gives no claim to it: with Bob as owner, Ann is held to the
    // current secret like anyone else.
    EXPECT_EQ(registerAs(ann, annPhone), taken);
}

TEST(AccountsStore, TheComputerAccountComesWithTheSchema)
{
    // Declared before the database, so it is destroyed after it and the file is closed when the
    // folder goes.
    TemporaryFolder folder;
    store::Database db((folder.path() / "db").string());
    store::migrate(db);
    // Migrating a second time must neither fail nor insert the computer again, because the same
    // call meets databases that are already up to date.
    store::migrate(db);
    // The missing hash is what keeps this account from logging in. Its row is also the reason why
    // the counts over all accounts in the tests above start at 1.
    auto statement = db.query("SELECT alias, avatar, kind, password_hash IS NULL FROM accounts WHERE player_id = ?",
        store::COMPUTER_PLAYER_ID);
    ASSERT_TRUE(statement.step());
    EXPECT_EQ(statement.text(0), "Computer");
    EXPECT_EQ(statement.text(1), "-2");
    EXPECT_EQ(statement.text(2), "computer");
    EXPECT_EQ(statement.integer(3), 1);
}

}
}
