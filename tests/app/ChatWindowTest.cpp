/*
 * Checks the conversation screen, from its two pure text helpers up to whole visits in the real
 * app with held-back replies. Opening the scene asks for the conversation, and only the first
 * reply or the final failure of that request draws the screen. Sending posts the typed text, and
 * the reply to it carries the full conversation, from which everything is redrawn. Several tests
 * depend on what outlives a step: typed text stays after a failed send, and parameters of an
 * earlier visit stay for the next one.
 */
#include "ChatSideHarness.h"

#include "app/scripts/side/ChatList.h"
#include "app/scripts/side/ChatWindow.h"
#include "app/scripts/shell/Urlencode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

using sidetest::json;
using sidetest::SideApp;

const std::string PARTNER = "aaaa0000aaaa0000aaaa0000aaaa0000";

// Builds a server reply with one entry per message. The seconds count up from 10, so the entries
// have rising times within one minute and two digits up to the fiftieth message. An empty list
// still gives a `chat` array, which is a valid conversation without messages.
std::string conversation(std::initializer_list<std::pair<std::string, std::string>> messages)
{
    json chat = json::array();
    int second = 10;
    for (const auto& [from, text] : messages)
        chat.push_back({ { "from_id", from }, { "date_sent", "2021-03-07 09:05:" + std::to_string(second++) }, { "message", text } });
    return json { { "chat", chat } }.dump();
}

// Opens the window and leaves its first request waiting, so a test must answer or fail
// getChatBetween.php before it can expect a drawn screen.
struct Opened {
    SideApp app;
    explicit Opened(json params = { { "chatPlayerID", PARTNER }, { "alias", "Marigold" }, { "back", "scripts.ListOfGames" } })
    {
        app.open(app::CHAT_WINDOW_SCENE, std::move(params));
    }
};

TEST(ChatWindowTexts, TimeLinesKeepTheDigitsAndShowTheHourOnATwelveHourDial)
{
    // The hour is taken modulo 12 and loses its leading zero, so 23 becomes 11 and 09 becomes 9,
    // while both noon and midnight show as 0. PM starts at 12, and the seconds are dropped. A text
    // that is not a time comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        { "2021-03-07 09:05:33", "03/07/2021 9:05 AM GMT" },
        { "2021-03-07 12:30:00", "03/07/2021 0:30 PM GMT" },
        { "2021-03-07 00:15:00", "03/07/2021 0:15 AM GMT" },
        { "2021-11-28 23:59:59", "11/28/2021 11:59 PM GMT" },
        { "2021-11-28 13:00:00", "11/28/2021 1:00 PM GMT" },
        { "not a time", "not a time" },
        { "", "" },
    };
    for (const auto& [sent, shown] : cases)
        EXPECT_EQ(app::chatTimeLine(sent), shown) << sent;
}

TEST(ChatWindowTexts, LongMessagesGetABoxOfWholeLinesWithExtraLinesAsTheyGrow)
{
    const double W = 1000, h = 20, line = 0.8 * W;
    struct Case {
        double width;
        double lines; // 0: one line at its natural size
    };
    // Up to 0.9 of the screen width, here 900, a message stays on one line. Beyond that the
    // expected count is the width in lines of 800, rounded up, plus spare lines: 1 from 3 lines
    // on, 2 from 6 and 5 from 10. So 5.99 gives 6 + 1 = 7, 6 gives 6 + 2 = 8, and 10 gives 10 + 5
    // = 15.
    const Case cases[] = {
        { 0.9 * W, 0 }, { 0.9 * W + 1, 2 }, { 2.95 * line, 3 }, { 3 * line, 4 },
        { 5.99 * line, 7 }, { 6 * line, 8 }, { 9.99 * line, 12 }, { 10 * line, 15 },
    };
    for (const auto& c : cases) {
        app::ChatBox box = app::chatBoxFor(c.width, h, W);
        if (c.lines == 0) {
            EXPECT_EQ(box, app::ChatBox {}) << c.width;
        } else {
            EXPECT_DOUBLE_EQ(box.width, line) << c.width;
            // Each line takes the text height and 10 more: a width of 901 needs 2 lines, so the
            // box is (20 + 10) * 2 = 60 high.
            EXPECT_DOUBLE_EQ(box.height, (h + 10) * c.lines) << c.width;
        }
    }
}

TEST(ChatWindow, ShowsNothingUntilTheConversationArrivesThenBothSides)
{
    Opened opened;
    SideApp& app = opened.app;
    ASSERT_EQ(app.sentTo("getChatBetween.php").size(), 1u);
    EXPECT_EQ(app.sentTo("getChatBetween.php")[0].body,
        std::string("fromPlayerID=") + sidetest::PLAYER + "&toPlayerID=" + PARTNER + "&key=" + app.state().m_key
            + "&version=217" + sidetest::sessionSuffix());
    // find and not shows is used here: the title and the button must not exist yet, which is more
    // than being hidden.
    EXPECT_FALSE(app.driver().find("Back"));
    EXPECT_FALSE(app.driver().find("Marigold"));

    app.answer("getChatBetween.php", conversation({ { PARTNER, "Fancy a rematch?" }, { sidetest::PLAYER, "Always." } }));
    EXPECT_TRUE(app.shows("Marigold"));
    EXPECT_TRUE(app.shows("Send"));
    auto theirs = app.driver().find("Fancy a rematch?");
    auto mine = app.driver().find("Always.");
    ASSERT_TRUE(theirs && mine);
    double width = app.runtime().contentSize().width;
    // The sender decides the side. The partner's text starts 20 from the left edge, and the
    // player's own text ends 20 from the right one.
    EXPECT_NEAR(theirs->bounds.left, 20, 0.5);
    EXPECT_NEAR(mine->bounds.right, width - 20, 0.5);
    EXPECT_LT(theirs->bounds.bottom, mine->bounds.top);
    auto compose = app.driver().find("Message");
    ASSERT_TRUE(compose);
    // The first item lies one padding below the compose area.
    EXPECT_GT(app.driver().find("03/07/2021 9:05 AM GMT")->bounds.top, compose->bounds.bottom);
    app.screenshot("chat-window-phone.png");
}

// A message wrapped at its box's width has a bubble wider than the box: bubble and pointer still keep on
// the screen, on either side and on every device.
TEST(ChatWindow, ALongMessagesBubbleAndPointerStayOnTheScreen)
{
    const std::string longText = "A long message that runs over several lines of its bubble, the way players write when the "
                                 "game is close and the last round decides it all.";
    for (const char* device : { "phone", "tablet", "android" }) {
        SideApp app(device);
        app.open(app::CHAT_WINDOW_SCENE, { { "chatPlayerID", PARTNER }, { "alias", "Marigold" } });
        // The same long text is sent from both sides, so that the left and the right pointer are
        // both drawn and measured in one pass.
        app.answer("getChatBetween.php", conversation({ { PARTNER, longText }, { sidetest::PLAYER, longText } }));
        double width = app.runtime().contentSize().width;
        for (const char* picture : { "images/chat_arrow.png", "images/chat_arrow_right.png" }) {
            auto pointer = app.driver().find(picture);
            ASSERT_TRUE(pointer) << picture;
            EXPECT_GE(pointer->bounds.left, 0) << device << " " << picture;
            EXPECT_LE(pointer->bounds.right, width) << device << " " << picture;
        }
        for (const auto& message : app.driver().findAll(longText)) {
            EXPECT_GE(message.bounds.left, 0) << device;
            EXPECT_LE(message.bounds.right, width) << device;
        }
        app.screenshot(std::string("chat-window-long-") + device + ".png");
    }
}

TEST(ChatWindow, SendingPutsTheMessageOnOneLineUnderANewIdAndRedrawsFromTheReply)
{
    Opened opened;
    SideApp& app = opened.app;
    app.answer("getChatBetween.php", conversation({}));

    // With nothing typed, Send makes no request, and so must not start a spinner that no reply
    // would ever stop.
    ASSERT_TRUE(app.driver().tap("Send"));
    EXPECT_TRUE(app.sentTo("createChat.php").empty());
    EXPECT_FALSE(app.spinnerShows());

    // The line break is sent as a space, which the form encoding writes as a plus sign like the
    // other spaces.
    app.typeInto("Message", "Good game\nsee you");
    ASSERT_TRUE(app.driver().tap("Send"));
    ASSERT_EQ(app.sentTo("createChat.php").size(), 1u);
    EXPECT_TRUE(app.spinnerShows());
    std::string body = app.sentTo("createChat.php")[0].body;
    std::string start = std::string("fromPlayerID=") + sidetest::PLAYER + "&toPlayerID=" + PARTNER + "&messageID=";
    ASSERT_EQ(body.substr(0, start.size()), start);
    // The message id differs with every send, so only its form can be checked: 32 hexadecimal
    // digits straight after the known start of the body. The rest is then compared from 32
    // characters further on.
    EXPECT_TRUE(std::all_of(body.begin() + static_cast<long>(start.size()), body.begin() + static_cast<long>(start.size()) + 32, ::isxdigit));
    EXPECT_EQ(body.substr(start.size() + 32),
        "&message=Good+game+see+you&key=" + app.state().m_key + "&version=217" + sidetest::sessionSuffix());

    // A second press while the first is on its way sends nothing: one press, one message.
    ASSERT_TRUE(app.driver().tap("Send"));
    ASSERT_EQ(app.sentTo("createChat.php").size(), 1u);

    app.answer("createChat.php", conversation({ { sidetest::PLAYER, "Good game see you" } }));
    EXPECT_TRUE(app.shows("Good game see you"));
    EXPECT_FALSE(app.spinnerShows());
    auto compose = app.driver().find("Message");
    ASSERT_TRUE(compose);
    // The field is emptied only after the server has taken the message; the refusal and network
    // tests below hold the other half of this rule.
    EXPECT_EQ(compose->object->textEntry()->enteredText(), "");
}

TEST(ChatWindow, ARefusedMessageKeepsTheTextAndSaysWhy)
{
    Opened opened;
    SideApp& app = opened.app;
    app.answer("getChatBetween.php", conversation({ { PARTNER, "Hello" } }));
    // Three spaces are not the same as an empty field: they are sent as "+++", and it is the
    // server that refuses them.
    app.typeInto("Message", "   ");
    ASSERT_TRUE(app.driver().tap("Send"));
    ASSERT_EQ(app.sentTo("createChat.php").size(), 1u);
    EXPECT_NE(app.sentTo("createChat.php")[0].body.find("&message=+++&"), std::string::npos);
    // The refusal also has an empty `chat`. It must not be drawn as the new conversation, or
    // "Hello" would vanish from the screen.
    app.answer("createChat.php", R"({"result":false,"message":"Please type a message.","chat":[]})");
    ASSERT_TRUE(app.driver().alert());
    EXPECT_EQ(app.driver().alert()->message, "Please type a message.");
    app.driver().pressAlert("OK");
    EXPECT_EQ(app.driver().find("Message")->object->textEntry()->enteredText(), "   ");
    EXPECT_TRUE(app.shows("Hello"));
    EXPECT_FALSE(app.spinnerShows());
}

TEST(ChatWindow, WithoutNetworkASendLeavesTheScreenAndTheTypedTextAsTheyWere)
{
    Opened opened;
    SideApp& app = opened.app;
    app.answer("getChatBetween.php", conversation({ { PARTNER, "Hello" } }));
    app.typeInto("Message", "Still there?");
    ASSERT_TRUE(app.driver().tap("Send"));
    app.failAll("createChat.php");
    ASSERT_TRUE(app.driver().alert());
    EXPECT_EQ(app.driver().alert()->message, app::CONNECTION_ALERT_TEXT);
    app.driver().pressAlert("OK");
    EXPECT_FALSE(app.spinnerShows());
    EXPECT_TRUE(app.shows("Hello"));
    EXPECT_EQ(app.driver().find("Message")->object->textEntry()->enteredText(), "Still there?");
    // failAll may have caused repeated attempts, so the count is taken after it, and the new press
    // must add exactly one. This shows that the block on a second press is lifted by a failure
    // too, not only by a reply.
    size_t attempts = app.sentTo("createChat.php").size();
    ASSERT_TRUE(app.driver().tap("Send"));
    EXPECT_EQ(app.sentTo("createChat.php").size(), attempts + 1) << "after the last failure Send works again";
}

// Before the first reply the screen has no Back button, and a phone has no back key: a conversation that
// cannot be fetched must still leave a way back.
TEST(ChatWindow, AConversationThatCouldNotBeFetchedLeavesAWayBack)
{
    Opened opened;
    SideApp& app = opened.app;
    app.failAll("getChatBetween.php");
    ASSERT_TRUE(app.driver().alert());
    EXPECT_EQ(app.driver().alert()->message, app::CONNECTION_ALERT_TEXT);
    ASSERT_TRUE(app.driver().pressAlert("OK"));
    app.driver().idle();
    EXPECT_TRUE(app.shows("Marigold"));
    // The title and Back are drawn without the compose controls. This differs from an unreadable
    // reply, after which Send is there.
    EXPECT_FALSE(app.driver().find("Send")) << "nothing to answer in a conversation not shown";
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), "scripts.ListOfGames");
}

TEST(ChatWindow, BadRepliesDrawTheScreenWithoutMessages)
{
    // An empty body, an array, an object without `chat` and a `chat` that is no array count as a
    // conversation without messages: the full screen is drawn, with no alert.
    for (const char* body : { "", "[1,2]", "{\"result\":true}", "{\"chat\":\"none\"}" }) {
        Opened opened;
        SideApp& app = opened.app;
        app.answer("getChatBetween.php", body);
        EXPECT_TRUE(app.shows("Marigold")) << body;
        EXPECT_TRUE(app.shows("Send")) << body;
        EXPECT_FALSE(app.driver().alert()) << body;
    }
}

TEST(ChatWindow, BackHandsTheTablesGameAndRoundBackAndTheFieldsOutliveAVisit)
{
    Opened opened(json { { "chatPlayerID", PARTNER }, { "alias", "Marigold" }, { "back", "scripts.GameScreen1" },
        { "gameID", "1700000000abc" }, { "roundID", 3 } });
    SideApp& app = opened.app;
    app.answer("getChatBetween.php", conversation({}));
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), "scripts.GameScreen1");
    // The comparison is with the whole object, so only the game and the round go back to the
    // table; the partner, the alias and `back` do not.
    EXPECT_EQ(app.entriesOf("scripts.GameScreen1").back(), (json { { "gameID", "1700000000abc" }, { "roundID", 3 } }));

    // A later visit from the partners list keeps the game and round and names the list as the way back.
    app.open(app::CHAT_WINDOW_SCENE, { { "chatPlayerID", PARTNER }, { "back", app::CHAT_LIST_SCENE } });
    app.answer("getChatBetween.php", conversation({}));
    // The second visit passes no alias, so the title can only come from the first one.
    EXPECT_TRUE(app.shows("Marigold"));
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::CHAT_LIST_SCENE);
}

TEST(ChatWindow, OnTheFirstVisitWithoutAnAliasTheTitleIsChatAndBackLeadsToTheGamesList)
{
    // A new app has no earlier visit to take values from, so the screen must fall back on its
    // defaults for the title and the way back.
    Opened opened(json { { "chatPlayerID", PARTNER } });
    SideApp& app = opened.app;
    app.answer("getChatBetween.php", conversation({}));
    EXPECT_TRUE(app.shows("Chat"));
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), "scripts.ListOfGames");
    // With no game or round known, the entry must be an empty object and not one with null fields.
    EXPECT_EQ(app.entriesOf("scripts.ListOfGames").back(), json::object());
}

TEST(ChatWindow, LeavingBeforeTheReplyDropsIt)
{
    Opened opened;
    SideApp& app = opened.app;
    // The scene is changed directly because the screen has no Back button to tap before its first
    // reply.
    app.runtime().gotoScene("scripts.ListOfGames");
    app.driver().idle();
    app.answer("getChatBetween.php", conversation({ { PARTNER, "Too late" } }));
    EXPECT_EQ(app.driver().scene(), "scripts.ListOfGames");
    EXPECT_FALSE(app.driver().find("Too late"));
}

}

namespace {

// Every sent message redraws the conversation from the reply: what the earlier drawings made is gone.
TEST(ChatWindow, TenSentMessagesLeaveNothingOfTheEarlierDrawingsBehind)
{
    Opened opened;
    SideApp& app = opened.app;
    const std::string sameConversation = conversation({ { PARTNER, "Hello" }, { sidetest::PLAYER, "Hi" } });
    app.answer("getChatBetween.php", sameConversation);
    // Each round types the text again, since a successful send empties the field and an empty
    // field sends nothing. A failing ASSERT leaves only this lambda, not the test.
    auto sendOnce = [&] {
        app.typeInto("Message", "Hi");
        ASSERT_TRUE(app.driver().tap("Send"));
        app.answer("createChat.php", sameConversation);
    };
    // One send comes before the count, so the baseline is a screen already redrawn from a
    // createChat.php reply, like those it is compared with.
    sendOnce();
    const platform::Group& stage = *app.runtime().stage();
    size_t drawn = shelltest::countObjects(stage);
    for (int message = 0; message < 10; ++message)
        sendOnce();
    // One send before the count and ten after it make 11. As each reply holds the same
    // conversation, the number of objects must stay the same; one object left behind per redraw
    // would make it 10 too high.
    EXPECT_EQ(app.sentTo("createChat.php").size(), 11u);
    EXPECT_EQ(shelltest::countObjects(stage), drawn);
    EXPECT_EQ(app.driver().findAll("Hello").size(), 1u);
}

}
