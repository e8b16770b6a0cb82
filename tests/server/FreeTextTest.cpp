// Control characters in the texts players type: refused with a message wherever they enter, except
// the line breaks and tabs of a chat message's multi-line box.

#include "tests/server/SocialTestSupport.h"

#include "server/accounts/Crypto.h"

#include <gtest/gtest.h>

namespace servertest {
namespace {

using nlohmann::json;

// NUL, escape, line breaks, tab, DEL and the C1 control U+009B.
const std::string CONTROLS[] = { std::string("a\0b", 3), "a\x1b[2Jb", "a\nb", "a\rb", "a\tb", "a\x7f", "a\xc2\x9b" "b" };

class FreeTextTest : public ::testing::Test {
protected:
    TestServer m_server;
    SocialTable m_social { m_server };
};

TEST_F(FreeTextTest, ProfileTextsRefuseEveryControlCharacter)
{
    const Fields account { { "password", m_server.digest("pw") }, { "location", "Here" }, { "avatarID", "3" },
        { "alias", "Al" }, { "email", "al@example.com" }, { "guest", "0" } };
    const std::string guestID = newPlayerID();
    const Fields guest { { "playerID", guestID }, { "password", accounts::randomHex(16) }, { "location", "" },
        { "avatarID", "-1" }, { "alias", "Guest123456" }, { "email", guestID }, { "guest", "1" } };
    struct Case {
        const Fields* form;
        const char* field;
        const char* message;
    };
    const Case cases[] = {
        { &account, "alias", "The alias holds characters that cannot be read." },
        { &account, "location", "The location holds characters that cannot be read." },
        { &account, "email", "You have entered an invalid email address." },
        { &guest, "alias", "The alias holds characters that cannot be read." },
        { &guest, "location", "The location holds characters that cannot be read." },
    };
    for (const Case& c : cases) {
        for (const std::string& control : CONTROLS) {
            Fields fields = *c.form;
            if (c.form == &account)
                fields.insert(fields.begin(), { "playerID", newPlayerID() });
            for (auto& [name, value] : fields) {
                if (name == c.field)
                    value = c.field == std::string("email") ? control + "@example.com" : control;
            }
            EXPECT_EQ(m_server.post("createLogin.php", fields), json({ { "result", false }, { "message", c.message } }))
                << c.field << " " << json(control).dump();
        }
    }
    EXPECT_TRUE(m_server.outbox().empty());
    // Text beyond ASCII is not a control character.
    Fields fine = account;
    fine.insert(fine.begin(), { "playerID", newPlayerID() });
    fine[4].second = "Zoë \xc2\xa0\xe2\x82\xac";
    EXPECT_EQ(m_server.post("createLogin.php", fine)["result"], true);
}

TEST_F(FreeTextTest, SearchesRefuseControlCharacters)
{
    Login ann = m_server.createAccount("ann@example.com", "pw", "Ann");
    for (const std::string& control : CONTROLS) {
        json reply = m_social.search(ann, control);
        EXPECT_EQ(reply, json({ { "result", false }, { "message", "The search holds characters that cannot be read." } }))
            << json(control).dump();
    }
    EXPECT_EQ(m_social.search(ann, "An").size(), 1u);
}

TEST_F(FreeTextTest, ChatKeepsLineBreaksAndTabsButRefusesOtherControls)
{
    Login ann = m_server.createAccount("ann@example.com", "pw", "Ann");
    Login bob = m_server.createAccount("bob@example.com", "pw", "Bob");
    int id = 0;
    auto send = [&](const std::string& text) { return m_social.send(ann, bob.playerID, accounts::md5Hex(std::to_string(++id)), text); };
    for (const std::string& kept : { std::string("two\nlines"), std::string("two\r\nlines"), std::string("a\tb") }) {
        json reply = send(kept);
        ASSERT_TRUE(reply["chat"].is_array()) << reply.dump();
        EXPECT_EQ(reply["chat"][0]["message"], kept);
        EXPECT_FALSE(reply.contains("result"));
    }
    for (const std::string& refused : { std::string("a\0b", 3), std::string("a\x1b[31mb"), std::string("a\x7f"),
             std::string("a\xc2\x85" "b"), std::string("\x08") }) {
        json reply = send(refused);
        EXPECT_EQ(reply["result"], false) << json(refused).dump();
        EXPECT_EQ(reply["message"], "The message holds characters that cannot be read.");
        EXPECT_EQ(reply["chat"].size(), 3u);
    }
}

}
}
