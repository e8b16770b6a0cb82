// The session check every script after the login relies on.

#include "tests/server/ServerFixture.h"

#include "server/accounts/Crypto.h"
#include "server/accounts/SessionGuard.h"
#include "server/store/Database.h"
#include "server/store/Migrations.h"

namespace servertest {
namespace {

// The tests post forms to a test server whose extra script, whoAmI.php, answers with whatever
// requireSession returns, so the session check is seen through ordinary requests. Refusals are
// compared whole with RELOGIN, so a missing or extra field fails as well. Time passes by advancing
// the server's clock, and lastUse reads the sessions table directly to show what a request wrote.
// The last three tests do without the fixture: they cover the idle limit as a setting and the
// migration that gives older sessions a last use.
const nlohmann::json RELOGIN = { { "result", false }, { "message", "Please log in again." }, { "relogin", true } };

class SessionsTest : public ::testing::Test {
protected:
    // A script that answers with the caller's player id.
    TestServer m_server { [](http::ServerSetup& setup) {
        // A normal return carries result true, so a refusal reaches the client just when
        // requireSession does not return here.
        setup.scripts["whoAmI.php"] = [](const http::Form& form, http::RequestContext& context) {
            http::Reply reply;
            reply["result"] = true;
            reply["playerID"] = accounts::requireSession(form, context);
            return reply;
        };
    } };

    nlohmann::json whoAmI(Fields fields) { return m_server.post("whoAmI.php", std::move(fields)); }
    // A refusal has no playerID, so value() yields "" and the comparison is false instead of
    // throwing. Asking is itself a use of the session and can renew it.
    bool isAlive(const Login& who) { return whoAmI({ { "session", who.session } }).value("playerID", "") == who.playerID; }

    // Opens the server's database on a connection of its own and finds the row by the token's
    // hash, as the table holds no plain token. The result -1 means that the row is gone.
    std::int64_t lastUse(const Login& who)
    {
        store::Database db(m_server.databasePath());
        auto statement = db.query("SELECT last_used_at FROM sessions WHERE token_hash = ?", accounts::sha256Hex(who.session));
        return statement.step() ? statement.integer(0) : -1;
    }
};

TEST_F(SessionsTest, TheSessionAloneNamesTheCaller)
{
    Login guest = m_server.createGuest();
    Login account = m_server.createAccount("who@example.com");
    EXPECT_EQ(whoAmI({ { "session", guest.session } })["playerID"], guest.playerID);
    EXPECT_EQ(whoAmI({ { "session", account.session } })["playerID"], account.playerID);
    // A player id sent along is accepted when it names the session's owner, under either field
    // name.
    EXPECT_EQ(whoAmI({ { "playerID", account.playerID }, { "session", account.session } })["playerID"], account.playerID);
    EXPECT_EQ(whoAmI({ { "fromPlayerID", guest.playerID }, { "session", guest.session } })["playerID"], guest.playerID);
}

TEST_F(SessionsTest, RefusesWhatIsNotTheCallersSession)
{
    Login guest = m_server.createGuest();
    Login other = m_server.createGuest();
    // A token one character short or long must fail, so no prefix match will do. An empty playerID
    // counts as a claim that does not match, not as an absent field, and a correct playerID does
    // not excuse a wrong fromPlayerID.
    const Fields refused[] = {
        {},
        { { "session", "" } },
        { { "session", std::string(64, '0') } },
        { { "session", guest.session.substr(0, 63) } },
        { { "session", guest.session + "0" } },
        { { "session", "'; DROP TABLE sessions; --" } },
        { { "playerID", other.playerID }, { "session", guest.session } },
        { { "fromPlayerID", other.playerID }, { "session", guest.session } },
        { { "playerID", "" }, { "session", guest.session } },
        { { "playerID", guest.playerID }, { "fromPlayerID", other.playerID }, { "session", guest.session } },
    };
    for (const auto& fields : refused)
        EXPECT_EQ(whoAmI(fields), RELOGIN) << formBody(fields);
    std::string upper = guest.session;
    for (char& c : upper)
        c = char(std::toupper(c));
    EXPECT_EQ(whoAmI({ { "session", upper } }), RELOGIN);
    // None of the refusals above ended the session they were tried on.
    EXPECT_EQ(whoAmI({ { "session", guest.session } })["playerID"], guest.playerID);
}

TEST_F(SessionsTest, EachLoginHasItsOwnSessionUntilThePasswordChanges)
{
    Login phone = m_server.createAccount("two@example.com", "first");
    auto tablet = m_server.logIn("two@example.com", "first");
    ASSERT_EQ(tablet["result"], true);
    std::string tabletSession = tablet["session"];
    EXPECT_NE(tabletSession, phone.session);
    auto third = m_server.logIn("two@example.com", "first");
    std::string thirdSession = third["session"];

    // The change is sent with the phone's session, which is why that one survives while the other
    // two end.
    auto changed = m_server.postAs(phone, "changePassword.php",
        { { "oldPassword", phone.digest }, { "newPassword", m_server.digest("second") }, { "email", phone.email } });
    ASSERT_EQ(changed["result"], true);
    EXPECT_EQ(whoAmI({ { "session", phone.session } })["playerID"], phone.playerID);
    EXPECT_EQ(whoAmI({ { "session", tabletSession } }), RELOGIN);
    EXPECT_EQ(whoAmI({ { "session", thirdSession } }), RELOGIN);
}

TEST_F(SessionsTest, AFirstLoginWithAMailedPasswordEndsOlderSessions)
{
    Login old = m_server.createAccount("mailed@example.com", "first");
    m_server.post("resetPassword.php", { { "tag", "mailed@example.com" } });
    // The old password still works until the mailed one is used.
    auto before = m_server.logIn("mailed@example.com", "first");
    ASSERT_EQ(before["result"], true);
    std::string mail = m_server.outbox().back().body;
    // The four characters of "is: " are skipped and the ten after them are the password.
    std::string password = mail.substr(mail.find("is: ") + 4, 10);
    auto mailed = m_server.logIn("mailed@example.com", password);
    ASSERT_EQ(mailed["result"], true);
    EXPECT_EQ(whoAmI({ { "session", old.session } }), RELOGIN);
    // This session was opened after the reset was requested, yet it ends too, since it came from
    // the old password.
    EXPECT_EQ(whoAmI({ { "session", before["session"] } }), RELOGIN);
    EXPECT_EQ(whoAmI({ { "session", mailed["session"] } })["playerID"], old.playerID);
    EXPECT_EQ(m_server.logIn("mailed@example.com", "first")["result"], false);
}


TEST_F(SessionsTest, LogoutEndsOnlyTheCallersSessionAndMayBeSentAgain)
{
    Login phone = m_server.createAccount("out@example.com", "pw");
    auto tablet = m_server.logIn("out@example.com", "pw");
    // logIn returns the raw reply, so the tablet's Login is put together from the phone's identity
    // and the tablet's own token.
    Login tabletLogin { phone.playerID, tablet.at("session"), phone.email, phone.digest };
    const nlohmann::json done = { { "result", true } };

    EXPECT_EQ(m_server.postAs(phone, "logout.php", {}), done);
    EXPECT_EQ(whoAmI({ { "session", phone.session } }), RELOGIN);
    EXPECT_TRUE(isAlive(tabletLogin));
    // An ended, absent or unknown session gets the same answer as a first logout, so a client that
    // missed the reply can simply repeat it.
    EXPECT_EQ(m_server.postAs(phone, "logout.php", {}), done);
    EXPECT_EQ(m_server.post("logout.php", {}), done);
    EXPECT_EQ(m_server.post("logout.php", { { "session", "not a token" } }), done);
    EXPECT_TRUE(isAlive(tabletLogin));
    // The request key is still checked, even where the session no longer matters.
    EXPECT_EQ(m_server.post("logout.php", { { "session", phone.session }, { "key", "wrong" } })["result"], false);
}

TEST_F(SessionsTest, ASessionEndsAfterNinetyDaysUnusedAndItsUseIsMarkedOnceADay)
{
    constexpr std::int64_t DAY = 24 * 60 * 60;
    Login used = m_server.createGuest();
    Login idle = m_server.createGuest();
    Login edge = m_server.createGuest();
    // All three guests were created at the same clock time, so this value serves for each of them.
    const std::int64_t opened = lastUse(used);

    m_server.clock().advance(DAY - 1);
    EXPECT_TRUE(isAlive(used));
    EXPECT_EQ(lastUse(used), opened);   // within a day a use writes nothing
    m_server.clock().advance(1);
    EXPECT_TRUE(isAlive(used));
    EXPECT_EQ(lastUse(used), opened + DAY);

    // The clock now stands at 1 + 89 days less a second, the last second in which a session unused
    // since opening is accepted. This use renews edge.
    m_server.clock().advance(89 * DAY - 1);
    EXPECT_TRUE(isAlive(edge));
    m_server.clock().advance(1);
    // At exactly 90 days idle has ended, while used was last marked on day 1, 89 days ago, and is
    // marked again by the next line.
    EXPECT_EQ(whoAmI({ { "session", idle.session } }), RELOGIN);
    EXPECT_TRUE(isAlive(used));

    m_server.clock().advance(90 * DAY);
    EXPECT_EQ(whoAmI({ { "session", used.session } }), RELOGIN);
    EXPECT_EQ(whoAmI({ { "session", edge.session } }), RELOGIN);
    // A new session clears away those that ended.
    Login fresh = m_server.createGuest();
    EXPECT_TRUE(isAlive(fresh));
    for (const Login* ended : { &used, &idle, &edge })
        EXPECT_EQ(lastUse(*ended), -1);
}

TEST(SessionsConfig, TheIdleLimitIsASettingOfWholeDays)
{
    // The closing brace is left off so that each case can append its own setting.
    const std::string base = R"({"requestKey":"K","passwordSalt":"S","mailFolder":"m")";
    EXPECT_EQ(http::parseConfig(base + "}").sessionExpiryDays, 90);
    EXPECT_EQ(http::parseConfig(base + R"(,"sessionExpiryDays":7})").sessionExpiryDays, 7);
    for (const char* bad : { "0", "-3", "1.5", "\"30\"", "null", "100000" })
        EXPECT_THROW(http::parseConfig(base + ",\"sessionExpiryDays\":" + bad + "}"), http::ConfigError) << bad;
}

TEST(SessionsConfig, AShorterIdleLimitIsObeyed)
{
    TestServer server([](http::ServerSetup& setup) { setup.config.sessionExpiryDays = 2; });
    Login guest = server.createGuest();
    server.clock().advance(2 * 24 * 60 * 60 - 1);
    EXPECT_FALSE(server.post("getGames.php", { { "session", guest.session } }).contains("relogin"));
    // The request above came more than a day after the opening and so renewed the session; a full
    // two days must pass again before it ends.
    server.clock().advance(2 * 24 * 60 * 60);
    EXPECT_EQ(server.post("getGames.php", { { "session", guest.session } })["relogin"], true);
}


TEST(SessionsSchema, SessionsFromBeforeTheIdleLimitCountAsLastUsedWhenOpened)
{
    TemporaryFolder folder;
    store::Database db((folder.path() / "db").string());
    const auto& all = store::migrations();
    // Stops after the first three migrations, when sessions had no last_used_at; the second
    // migrate call applies the rest to the row inserted in between.
    store::migrate(db, { all.begin(), all.begin() + 3 });
    db.query("INSERT INTO sessions (token_hash, player_id, created_at) VALUES ('h', ?, 1234)", store::COMPUTER_PLAYER_ID).run();
    store::migrate(db);
    auto statement = db.query("SELECT last_used_at FROM sessions WHERE token_hash = 'h'");
    ASSERT_TRUE(statement.step());
    EXPECT_EQ(statement.integer(0), 1234);
}

}
}
