// Conversations, unread counts and the refusals of the chat scripts, on the real server.

#include "tests/server/SocialTestSupport.h"

#include <gtest/gtest.h>

namespace servertest {

namespace {

using nlohmann::json;

// 2021-03-07 09:05:33 UTC.
constexpr std::int64_t MARCH_7_2021_0905 = 1615107933;

// Pads the number on the left with 'a', itself a hex digit, to 32 characters: 7 becomes 31 times
// 'a' and then "7". Equal numbers give equal ids, which the resend test relies on; a negative
// number would bring in a '-' and no longer be hex.
std::string messageID(int n)
{
    std::string id = std::to_string(n);
    return std::string(32 - id.size(), 'a') + id;
}

// GoogleTest builds a new fixture for each test, so tests can reuse small message numbers without
// meeting each other's messages.
class ChatTest : public ::testing::Test {
protected:
    // Must stay the first member: the initialisers below use the server, and members are built in
    // the order of declaration.
    TestServer m_server;
    SocialTable m_social { m_server };
    Login m_ann { m_server.createAccount("ann@example.com", "secret", "Ann") };
    Login m_bob { m_server.createAccount("bob@example.com", "secret", "Bob") };

    // Tells three answers apart: an object of counts by sender, the string "null" when nothing is
    // unread, and "absent" when the reply has no chat field at all.
    json unreadIn(const Login& who, const std::string& script, const std::string& gameID = "")
    {
        Fields fields { { "playerID", who.playerID } };
        // Without a game the two fields are left out altogether, not sent empty.
        if (!gameID.empty()) {
            fields.emplace_back("gameID", gameID);
            fields.emplace_back("roundID", "1");
        }
        return m_server.postAs(who, script, fields).value("chat", json("absent"));
    }

    // A missing message_count gives JSON null, which equals no number, so it can't pass for a
    // count of 0.
    json countFrom(const Login& reader, const Login& partner)
    {
        return elementWith(m_social.friends(reader), "id", partner.playerID).value("message_count", json());
    }
};

TEST_F(ChatTest, AConversationRunsBothWaysAndReadingClearsTheUnreadCounts)
{
    m_server.clock().set(MARCH_7_2021_0905);
    const std::string gameID = m_social.play().startGame(m_ann, m_bob, rulesWith(false, false, 1));
    EXPECT_EQ(unreadIn(m_bob, "getGames.php"), "null");

    m_social.send(m_ann, m_bob.playerID, messageID(1), "Hello Bob & co");
    // Three hours on, 09:05:33 becomes 12:05:33, and the later message must come first in the
    // reply.
    m_server.clock().set(MARCH_7_2021_0905 + 3 * 3600);
    const json sent = m_social.send(m_ann, m_bob.playerID, messageID(2), "Your turn?");
    ASSERT_EQ(sent["chat"].size(), 2u) << sent.dump();
    EXPECT_EQ(sent["chat"][0], (json { { "from_id", m_ann.playerID }, { "date_sent", "2021-03-07 12:05:33" },
                                   { "message", "Your turn?" } }));

    // The nested braces make an object with Ann's id as key and 2 as value, not an array.
    const json unread { { m_ann.playerID, 2 } };
    // Bob is asked in four ways before he opens the conversation; the count staying at 2 shows
    // that asking doesn't mark anything as read.
    EXPECT_EQ(countFrom(m_bob, m_ann), 2);
    EXPECT_EQ(unreadIn(m_bob, "getGames.php"), unread);
    EXPECT_EQ(unreadIn(m_bob, "getYourTurnGames.php"), unread);
    EXPECT_EQ(unreadIn(m_bob, "isItMyTurn.php", gameID), unread);
    EXPECT_EQ(unreadIn(m_ann, "getGames.php"), "null");

    // Opening the conversation is what clears Bob's count, so the unread checks have to come
    // before this call.
    const json read = m_social.conversation(m_bob, m_ann.playerID);
    ASSERT_EQ(read["chat"].size(), 2u) << read.dump();
    EXPECT_EQ(read["chat"][1]["message"], "Hello Bob & co");
    EXPECT_EQ(read["chat"][1]["date_sent"], "2021-03-07 09:05:33");
    EXPECT_EQ(countFrom(m_bob, m_ann), 0);
    EXPECT_EQ(unreadIn(m_bob, "getGames.php"), "null");
    EXPECT_EQ(unreadIn(m_bob, "isItMyTurn.php", gameID), "null");

    m_server.clock().advance(60);
    const json answered = m_social.send(m_bob, m_ann.playerID, messageID(3), "Played it");
    EXPECT_EQ(answered["chat"][0]["from_id"], m_bob.playerID);
    EXPECT_EQ(answered["chat"].size(), 3u);
    EXPECT_EQ(countFrom(m_ann, m_bob), 1);
    EXPECT_EQ(unreadIn(m_ann, "isItMyTurn.php", gameID), (json { { m_bob.playerID, 1 } }));
    // Ann's view must equal the one Bob got on sending. This call also reads his message, so her
    // count of 1 is checked above it.
    EXPECT_EQ(m_social.conversation(m_ann, m_bob.playerID)["chat"], answered["chat"]);
    EXPECT_EQ(countFrom(m_ann, m_bob), 0);
    EXPECT_EQ(unreadIn(m_ann, "getGames.php"), "null");
}

TEST_F(ChatTest, AResentMessageIsStoredOnceAndItsIdStaysTheSenders)
{
    const json first = m_social.send(m_ann, m_bob.playerID, messageID(7), "Once");
    const json again = m_social.send(m_ann, m_bob.playerID, messageID(7), "Once");
    EXPECT_EQ(again, first);
    EXPECT_EQ(again["chat"].size(), 1u);
    EXPECT_EQ(countFrom(m_bob, m_ann), 1);

    // Bob reuses the id of Ann's message: unlike her own resend, this is refused, and the stored
    // text stays "Once".
    const json taken = m_social.send(m_bob, m_ann.playerID, messageID(7), "Mine");
    EXPECT_EQ(taken["result"], false);
    EXPECT_EQ(taken["chat"], first["chat"]) << "the refusal still shows the conversation";
    EXPECT_EQ(m_social.conversation(m_ann, m_bob.playerID)["chat"].size(), 1u);
}

TEST_F(ChatTest, BadMessagesAreRefusedAndStoreNothing)
{
    // Each case spoils one thing and keeps the rest valid, with its own id, so a refusal can't
    // come from a repeated one.
    struct Case {
        const char* what;
        std::string toID;
        std::string messageID;
        std::string text;
    };
    // One thousand two-byte characters, 2,000 bytes in all: a limit counted in bytes would refuse
    // this text, one counted in characters takes it.
    std::string accents;
    for (int i = 0; i < 1000; ++i)
        accents += "\xC3\xA9";
    const std::vector<Case> cases {
        { "to oneself", m_ann.playerID, messageID(1), "Hi me" },
        { "to nobody", "", messageID(2), "Hi" },
        { "to an unknown player", std::string(32, 'f'), messageID(3), "Hi" },
        { "an empty message", m_bob.playerID, messageID(4), "" },
        { "1,001 characters", m_bob.playerID, messageID(5), std::string(1001, 'x') },
        { "invalid UTF-8", m_bob.playerID, messageID(6), "bad \xFF byte" },
        { "an id that is not 32 hex digits", m_bob.playerID, "1'; DROP TABLE chat_messages; --", "Hi" },
        { "no id", m_bob.playerID, "", "Hi" },
    };
    for (const Case& c : cases) {
        const json reply = m_social.send(m_ann, c.toID, c.messageID, c.text);
        EXPECT_EQ(reply["result"], false) << c.what << ": " << reply.dump();
        EXPECT_FALSE(reply.value("message", "").empty()) << c.what;
        EXPECT_TRUE(reply["chat"].is_array()) << c.what;
    }
    // Checked before the valid message below, which gives Ann and Bob a conversation.
    EXPECT_EQ(m_social.friends(m_ann), json::array());
    EXPECT_EQ(m_social.friends(m_bob), json::array());
    EXPECT_EQ(m_social.conversation(m_ann, m_ann.playerID)["result"], false);
    EXPECT_EQ(m_social.conversation(m_ann, "nobody")["result"], false);

    const json longest = m_social.send(m_ann, m_bob.playerID, messageID(8), accents);
    ASSERT_EQ(longest["chat"].size(), 1u) << "1,000 characters are allowed, whatever their bytes";
    EXPECT_EQ(longest["chat"][0]["message"], accents);

    // Ann's session names Bob as the sender. The answer asks for a new login, and the count below
    // stays at the one long message.
    const json other = m_server.postAs(m_ann, "createChat.php",
        { { "fromPlayerID", m_bob.playerID }, { "toPlayerID", m_ann.playerID }, { "messageID", messageID(9) },
            { "message", "Forged" } });
    EXPECT_EQ(other["relogin"], true);
    EXPECT_EQ(m_social.conversation(m_bob, m_ann.playerID)["chat"].size(), 1u);
}

TEST_F(ChatTest, TheFriendListPutsUnreadPartnersFirstThenTheLatest)
{
    const Login carol = m_server.createAccount("carol@example.com", "secret", "Carol");
    const Login dave = m_server.createAccount("dave@example.com", "secret", "Dave");
    // Last messages end up at 10 seconds for Carol, 20 for Bob and 30 for Dave. Carol's is the
    // oldest but unread, so she leads; Dave then precedes Bob by time.
    m_social.send(m_bob, m_ann.playerID, messageID(1), "From Bob");
    m_server.clock().advance(10);
    m_social.send(carol, m_ann.playerID, messageID(2), "From Carol");
    m_server.clock().advance(10);
    // Ann never opens Bob's conversation; this answer alone has to bring his count from 1 to 0, or
    // he would rank among the unread partners.
    m_social.send(m_ann, m_bob.playerID, messageID(3), "Read you, Bob");
    m_server.clock().advance(10);
    m_social.send(m_ann, dave.playerID, messageID(4), "Hi Dave");

    const json friends = m_social.friends(m_ann);
    ASSERT_EQ(friends.size(), 3u) << friends.dump();
    EXPECT_EQ(friends[0], (json { { "id", carol.playerID }, { "alias", "Carol" }, { "avatar_id", "5" },
                              { "message_count", 1 } }));
    EXPECT_EQ(friends[1]["id"], dave.playerID);
    EXPECT_EQ(friends[1]["message_count"], 0);
    EXPECT_EQ(friends[2]["id"], m_bob.playerID);
    EXPECT_EQ(friends[2]["message_count"], 0) << "sending to Bob read what he sent";
}

}

}
