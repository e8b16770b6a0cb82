// The session check every script after the login relies on.

#include "tests/server/ServerFixture.h"

#include "server/http/Guard.h"

namespace servertest {
namespace {

const nlohmann::json RELOGIN = { { "result", false }, { "message", "Please log in again." }, { "relogin", true } };

class SessionsTest : public ::testing::Test {
protected:
    // A script that answers with the caller's player id.
    TestServer m_server { [](http::ServerSetup& setup) {
        setup.scripts["whoAmI.php"] = [](const http::Form& form, http::RequestContext& context) {
            http::Reply reply;
            reply["result"] = true;
            reply["playerID"] = http::requireSession(form, context);
            return reply;
        };
    } };

    nlohmann::json whoAmI(Fields fields) { return m_server.post("whoAmI.php", std::move(fields)); }
};

TEST_F(SessionsTest, TheSessionAloneNamesTheCaller)
{
    Login guest = m_server.createGuest();
    Login account = m_server.createAccount("who@example.com");
    EXPECT_EQ(whoAmI({ { "session", guest.session } })["playerID"], guest.playerID);
    EXPECT_EQ(whoAmI({ { "session", account.session } })["playerID"], account.playerID);
    EXPECT_EQ(whoAmI({ { "playerID", account.playerID }, { "session", account.session } })["playerID"], account.playerID);
    EXPECT_EQ(whoAmI({ { "fromPlayerID", guest.playerID }, { "session", guest.session } })["playerID"], guest.playerID);
}

TEST_F(SessionsTest, RefusesWhatIsNotTheCallersSession)
{
    Login guest = m_server.createGuest();
    Login other = m_server.createGuest();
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
    std::string password = mail.substr(mail.find("is: ") + 4, 10);
    auto mailed = m_server.logIn("mailed@example.com", password);
    ASSERT_EQ(mailed["result"], true);
    EXPECT_EQ(whoAmI({ { "session", old.session } }), RELOGIN);
    EXPECT_EQ(whoAmI({ { "session", before["session"] } }), RELOGIN);
    EXPECT_EQ(whoAmI({ { "session", mailed["session"] } })["playerID"], old.playerID);
    EXPECT_EQ(m_server.logIn("mailed@example.com", "first")["result"], false);
}

}
}
