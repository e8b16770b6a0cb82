// What players type, in any script and with any characters, typed into the real app offscreen and
// carried by the real server on loopback: it arrives exactly, comes back exactly where it is shown, fits
// its place, and a text past a limit is refused with a message the player can read.
#include "app/scripts/shell/CreateLogin2.h"
#include "app/scripts/shell/ResetPassword.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/side/ChatWindow.h"
#include "app/scripts/lobby/CreateGameSelectOpponent.h"
#include "platform/TestDriver.h"
#include "platform/TextEntry.h"
#include "tests/e2e/NewDevice.h"
#include "tests/e2e/SignedInApp.h"
#include "tests/server/SocialTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using nlohmann::json;

// `times` counts copies of `piece`, not bytes: 1000 copies of a four-byte emoji make 1000
// characters in 4000 bytes, which is how the tests below tell a limit in characters from one in
// bytes. Zero copies give an empty text.
std::string repeated(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Texts that break a careless encoder, measurer or renderer.
const std::vector<std::string> AWKWARD_TEXTS = {
    "a&b=c",
    "%zz and 100%",
    "+",
    "1 + 1 = 2",
    "<b>bold</b> &amp; <script>",
    "\"quoted\" and 'single'",
    "  blanks around  ",
    "tab\there",
    "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
    "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd",
    "\u4f60\u597d\uff0c\u4e16\u754c",
    "\uc548\ub155\ud558\uc138\uc694",
    "\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e",
    "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e04\u0e23\u0e31\u0e1a",
    "\U0001F600 \U0001F44D\U0001F3FD \U0001F468\u200D\U0001F469\u200D\U0001F467",
    "e\u0301te\u0301 with marks",
    "zero\u200Bwidth\u200Djoin",
};

using NewDevice = e2e::Device;
using PlayerApp = e2e::SignedInApp;

// Each test gets its own fixture and so its own server, where Ann and Bob start with no messages
// between them; the exact counts and orders below rely on that.
class TypedText : public ::testing::Test {
protected:
    json chatWith(const servertest::Login& partner, const std::string& alias)
    {
        return { { "chatPlayerID", partner.playerID }, { "alias", alias }, { "back", "scripts.ListOfGames" } };
    }
    // Asks the server directly instead of reading a screen, so it shows what was stored, seen from
    // `who`'s side and in the reply's order. A reply without a chat gives an empty list, and a
    // message without text still counts as an empty entry.
    std::vector<std::string> conversationOf(const servertest::Login& who, const servertest::Login& partner)
    {
        std::vector<std::string> texts;
        const json reply = servertest::SocialTable(m_server).conversation(who, partner.playerID);
        for (const json& message : reply.value("chat", json::array()))
            texts.push_back(message.value("message", ""));
        return texts;
    }

    // Must stay declared before the two logins: members are initialised in this order, and both
    // initialisers create their account on this server.
    servertest::TestServer m_server;
    servertest::Login m_ann = m_server.createAccount("ann@example.com", "secret", "Ann");
    servertest::Login m_bob = m_server.createAccount("bob@example.com", "secret", "Bob");
};

}

TEST_F(TypedText, ChatMessagesArriveAndShowAsTyped)
{
    PlayerApp ann(m_server, m_ann);
    ann.open(app::CHAT_WINDOW_SCENE, chatWith(m_bob, "Bob"));
    std::vector<std::string> sent;
    for (const std::string& text : AWKWARD_TEXTS) {
        ann.send(text);
        EXPECT_FALSE(ann.driver().alert()) << text;
        EXPECT_TRUE(ann.driver().isShowing(text)) << text;
        // Putting each text in front reverses the sending order: after "a&b=c" and "%zz and 100%"
        // the list starts with the second.
        sent.insert(sent.begin(), text);
    }
    // Newest first, as the conversation comes.
    EXPECT_EQ(conversationOf(m_bob, m_ann), sent);

    for (const char* device : { "phone", "tablet", "android" }) {
        // Ann's app could show a text merely because it was typed there; Bob's has to get it from
        // the server. Reading adds no messages, so one sending serves all three devices.
        PlayerApp bob(m_server, m_bob, device);
        bob.open(app::CHAT_WINDOW_SCENE, chatWith(m_ann, "Ann"));
        // The older ones are drawn further down the scrolled list.
        for (const std::string& text : AWKWARD_TEXTS)
            EXPECT_TRUE(bob.driver().find(text)) << device << ": " << text;
        bob.expectLayoutHolds(std::string("typed-chat-") + device);
    }
}

TEST_F(TypedText, AChatMessageIsTakenUpToItsLimitInCharactersAndRefusedPastItWithTheTextKept)
{
    const std::string tooLong = "A message can have at most 1000 characters.";
    struct Case {
        const char* what;
        std::string text;
        std::string refusal; // empty: taken
    };
    // The first two take 4000 and 3000 bytes yet are accepted, as both are exactly 1000
    // characters. The Lorem paste is 834 times 12, or 10,008 bytes, cut to 10,000; cutting by
    // bytes splits no character because the text is plain ASCII. The last is over both limits, but
    // the request's size is what it is refused for.
    const std::vector<Case> cases = {
        { "1000 emoji, 4 bytes each", repeated("\U0001F600", 1000), "" },
        { "1000 Devanagari letters", repeated("\u0928", 1000), "" },
        { "1001 letters", repeated("x", 1001), tooLong },
        { "a paste of 10,000 characters", repeated("Lorem ipsum ", 834).substr(0, 10000), tooLong },
        { "a paste of 10,000 emoji, past the server's body limit once encoded", repeated("\U0001F600", 10000),
            "The request is too large." },
    };
    PlayerApp ann(m_server, m_ann);
    ann.open(app::CHAT_WINDOW_SCENE, chatWith(m_bob, "Bob"));
    size_t taken = 0;
    for (const Case& c : cases) {
        ann.send(c.text);
        // Grows only for accepted texts, so over the five cases it runs 1, 2, 2, 2, 2. A text that
        // was refused on screen but stored all the same would make the conversation longer than
        // this.
        taken += c.refusal.empty() ? 1 : 0;
        EXPECT_EQ(conversationOf(m_bob, m_ann).size(), taken) << c.what;
        if (c.refusal.empty()) {
            EXPECT_FALSE(ann.driver().alert()) << c.what;
            // The newest message is at the front. Comparing inside EXPECT_TRUE makes a failure
            // print the case's name instead of two texts of thousands of bytes.
            EXPECT_TRUE(conversationOf(m_bob, m_ann).front() == c.text) << c.what;
        } else {
            // Fatal, unlike the checks around it, because the next line dereferences the alert.
            ASSERT_TRUE(ann.driver().alert()) << c.what;
            EXPECT_EQ(ann.driver().alert()->message, c.refusal) << c.what;
            ann.driver().pressAlert("OK");
            ann.driver().idle();
            EXPECT_TRUE(ann.typedIn("Message") == c.text) << c.what;
        }
    }
    ann.expectLayoutHolds("typed-chat-long");
}

TEST_F(TypedText, ASearchFindsAliasesByTheirAwkwardCharacters)
{
    struct Case {
        std::string alias;
        std::string search;
    };
    // Each search is a piece of its own alias and of no other one here. The accented name is
    // written with combining marks in both places, so the test asks for a match of the same
    // characters, not of equivalent spellings.
    const std::vector<Case> cases = {
        { "Tom & Jerry", "m & J" },
        { "50%+1 Club", "%+1" },
        { "a+b=c", "+b=" },
        { "<b>Bold</b>", "<b>" },
        { "O'Brien \"Ace\"", "\"Ace\"" },
        { "\U0001F600 Smiley", "\U0001F600" },
        { "Jose\u0301 Mari\u0301a", "e\u0301 M" },
        { "\u0645\u062d\u0645\u062f \u0639\u0644\u064a", "\u0645\u062f \u0639" },
    };
    int n = 0;
    // All eight accounts exist before the first search, so each search has seven others it could
    // wrongly find. The counter keeps their addresses apart, from p0 to p7.
    for (const Case& c : cases)
        m_server.createAccount("p" + std::to_string(n++) + "@example.com", "secret", c.alias);
    PlayerApp ann(m_server, m_ann);
    for (const Case& c : cases) {
        ann.open(app::CREATE_GAME_SELECT_OPPONENT_SCENE, json::object());
        e2e::searchOpponents(ann.driver(), c.search);
        // A fatal failure inside a helper ends only that helper, so the test has to stop itself
        // here.
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        EXPECT_FALSE(ann.driver().alert()) << c.search;
        EXPECT_TRUE(ann.driver().isShowing(c.alias)) << c.search;
        for (const Case& other : cases) {
            // Catches a search that lost its special characters on the way: if only the b of "+b="
            // arrived, "50%+1 Club" and "<b>Bold</b>" would match as well.
            if (other.alias != c.alias) {
                EXPECT_FALSE(ann.driver().isShowing(other.alias)) << c.search << " also found " << other.alias;
            }
        }
    }
}

TEST_F(TypedText, AnAccountKeepsItsAliasLocationAndPasswordExactlyAndATooLongOneIsRefusedWithTheLimit)
{
    struct Case {
        const char* what;
        std::string alias;
        std::string location;
        std::string message; // empty: made
    };
    // At the limits, 40 card symbols take 160 bytes and 60 Devanagari letters 180, so a count of
    // bytes would refuse them. In the line feed case both fields hold a break, and the alias is
    // the one reported.
    const std::vector<Case> cases = {
        { "markup and form syntax", "Zo\u00eb & <Ann> \"+%zz\"", "T\u014dky\u014d \u6771\u4eac + \U0001F5FC a&b=c", "" },
        { "at the limits in characters, not bytes", repeated("\U0001F0A1", 40), repeated("\u0928", 60), "" },
        { "blanks around", "  Ann  ", " Harbour ", "" },
        { "an alias of 41 characters", repeated("a", 41), "", "The alias is too long (at most 40 characters)." },
        { "a location of 61 characters", "Lou", repeated("\u00e9", 61), "The location is too long (at most 60 characters)." },
        { "a pasted tab", "Ann\tBee", "", "The alias holds characters that cannot be read." },
        { "a pasted line feed", "Ann\nBee", "Line\r\nbreak", "The alias holds characters that cannot be read." },
        { "a paste of 10,000 characters", repeated("x", 10000), "", "The alias is too long (at most 40 characters)." },
    };
    const std::string password = "p&ss=+%zz \u5bc6\u7801";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The plus sign belongs to the test: the address has to survive sending unchanged for the
        // link and the login below to find the account.
        const std::string email = "new" + std::to_string(n++) + "+x@example.com";
        NewDevice device(m_server);
        device.tap("Create Account");
        device.type("Email", email);
        device.type("Alias", c.alias);
        device.type("Password", password);
        device.type("Repeat Password", password);
        device.type("Location", c.location);
        EXPECT_TRUE(device.driver().checkLayout()) << device.driver().lastError();
        device.tap("Next");
        device.tap("avatar 1");
        EXPECT_TRUE(device.driver().checkLayout()) << device.driver().lastError();
        device.driver().screenshot(testsupport::artifactPath("typed-account-" + std::to_string(n) + ".png"));
        device.tap("Create Account");
        const std::string shown = c.message.empty() ? app::ACCOUNT_MAILED_TEXT : c.message;
        EXPECT_TRUE(device.driver().isShowing(shown));
        // A refused case has no account to confirm, find or sign in to.
        if (!c.message.empty())
            continue;

        ASSERT_EQ(m_server.followLink(email), 200);
        // Searching for the whole alias must give exactly one player. With its blanks lost, "  Ann
        // " would also match the "<Ann>" in the first case's alias. The size is asserted before
        // `found[0]` is read.
        const json found = m_server.postAs(m_ann, "searchOpponents.php", { { "search", c.alias } });
        ASSERT_EQ(found.size(), 1u) << found.dump();
        EXPECT_TRUE(found[0].value("alias", "") == c.alias);
        EXPECT_TRUE(found[0].value("location", "") == c.location);
        // Signing in with the same typed password shows that its symbols and Chinese characters
        // meant the same at creation and at login.
        device.driver().runtime().gotoScene(app::LOGIN_SCENE);
        device.driver().idle();
        device.type("Email", email);
        device.type("Password", password);
        device.tap("Submit");
        EXPECT_EQ(device.driver().scene(), app::LIST_OF_GAMES_SCENE);
    }
}

TEST_F(TypedText, ThePasswordResetTakesAnyTypedTextAndAnswersWithTheServersMessage)
{
    struct Case {
        const char* what;
        std::string typed;
        std::string shown;
    };
    // The long paste is 625 times 16 characters. The line feed case is Ann's own address plus one
    // character: were the break trimmed, the answer would be the one for a sent mail.
    const std::vector<Case> cases = {
        { "the address of an account", "ann@example.com", app::RESET_SENT_TEXT },
        { "a paste of 10,000 characters", repeated("ann@example.com ", 625), "You have entered an invalid email address." },
        // Whether an account has the address is not told.
        { "markup", "<b>ann@example.com</b>&x=1", app::RESET_SENT_TEXT },
        { "a pasted line feed", "ann@example.com\n", "You have entered an invalid email address." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDevice device(m_server);
        device.tap("Forgot Password");
        device.type(app::RESET_PROMPT_TEXT, c.typed);
        // The layout is checked twice, here with the typed text in its field and again once the
        // answer is shown.
        EXPECT_TRUE(device.driver().checkLayout()) << device.driver().lastError();
        device.tap("Submit");
        EXPECT_TRUE(device.driver().isShowing(c.shown));
        EXPECT_TRUE(device.driver().checkLayout()) << device.driver().lastError();
    }
}
