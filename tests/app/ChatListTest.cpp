#include "ChatSideHarness.h"

#include "app/scripts/side/ChatList.h"
#include "app/scripts/side/ChatWindow.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

namespace {

using sidetest::json;
using sidetest::SideApp;

// Ids and counts come both as numbers and as texts, so that a screen reading only one of the two
// forms fails here.
const char* const FRIENDS = R"([
    {"id":"aaaa0000aaaa0000aaaa0000aaaa0000","alias":"Marigold","avatar_id":3,"message_count":2},
    {"id":"bbbb0000bbbb0000bbbb0000bbbb0000","alias":"Tobiah","avatar_id":"7","message_count":"0"},
    {"id":"cccc0000cccc0000cccc0000cccc0000","alias":"Wren","avatar_id":-2,"message_count":"12"}])";

// Walks the whole stage and counts only images that are effectively visible, so a hidden bubble is
// not taken for a drawn one.
size_t imagesShowing(platform::TestDriver& driver, const std::string& file)
{
    size_t count = 0;
    // The lambda calls itself, which needs a variable of a named type to capture; with auto it
    // could not refer to itself.
    std::function<void(const platform::DisplayObject&)> visit = [&](const platform::DisplayObject& object) {
        if (auto image = dynamic_cast<const platform::Image*>(&object); image && image->file() == file && object.isEffectivelyVisible())
            ++count;
        if (auto group = dynamic_cast<const platform::Group*>(&object)) {
            for (const auto& child : group->children())
                visit(*child);
        }
    };
    visit(*driver.runtime().stage());
    return count;
}

TEST(ChatList, AsksForThePartnersAndDrawsEachWithItsUnreadCount)
{
    SideApp app;
    app.open(app::CHAT_LIST_SCENE, { { "back", "scripts.ListOfGames" } });
    ASSERT_EQ(app.sentTo("getChatFriendList.php").size(), 1u);
    EXPECT_TRUE(app.spinnerShows());
    // The whole body is compared, so a change in the order of the fields fails the test as well as
    // a missing one.
    EXPECT_EQ(app.sentTo("getChatFriendList.php")[0].body,
        std::string("playerID=") + sidetest::PLAYER + "&key=" + app.state().m_key + "&version=217" + sidetest::sessionSuffix());
    EXPECT_TRUE(app.shows("Chat"));
    EXPECT_TRUE(app.shows("Back"));

    app.answer("getChatFriendList.php", FRIENDS);
    for (const char* alias : { "Marigold", "Tobiah", "Wren" })
        EXPECT_TRUE(app.shows(alias)) << alias;
    // A count shows only on the unread bubble, as the server wrote it; 0 and "0" show the plain bubble.
    EXPECT_TRUE(app.shows("2"));
    EXPECT_TRUE(app.shows("12"));
    EXPECT_FALSE(app.shows("0"));
    // Marigold with 2 and Wren with "12" have unread messages, and Tobiah with "0" has none: two
    // unread bubbles and one plain.
    EXPECT_EQ(imagesShowing(app.driver(), "images/unread_chat.png"), 2u);
    EXPECT_EQ(imagesShowing(app.driver(), "images/chat.png"), 1u);
    EXPECT_EQ(app.driver().find("2")->colour, platform::WHITE);
    app.screenshot("chat-list-phone.png");
}

TEST(ChatList, ARowOpensTheConversationAndBackLeadsToTheGamesList)
{
    SideApp app;
    app.open(app::CHAT_LIST_SCENE, { { "back", "scripts.ListOfGames" } });
    app.answer("getChatFriendList.php", FRIENDS);
    ASSERT_TRUE(app.driver().tap("Tobiah"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::CHAT_WINDOW_SCENE);
    ASSERT_EQ(app.sentTo("getChatBetween.php").size(), 1u);
    EXPECT_NE(app.sentTo("getChatBetween.php")[0].body.find("toPlayerID=bbbb0000bbbb0000bbbb0000bbbb0000"), std::string::npos);
    const auto& calls = app.shell().analytics().calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "track Chat from Chat List"), calls.end());

    // The conversation hands no `back` to the list, whose Back then still leads to the games list.
    app.answer("getChatBetween.php", R"({"chat":[]})");
    EXPECT_TRUE(app.shows("Tobiah"));
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::CHAT_LIST_SCENE);
    app.answer("getChatFriendList.php", FRIENDS);
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), "scripts.ListOfGames");
    // The list was entered with a `back` parameter, but none of its own parameters may travel on
    // to the games list.
    EXPECT_EQ(app.entriesOf("scripts.ListOfGames").back(), json::object());
}

TEST(ChatList, BadRepliesShowAnEmptyListAndLateRepliesAreDropped)
{
    // An empty body, a page that is not JSON, a refusal without a message and a bare array all end
    // as an empty list without an alert, since there is no text to show.
    for (const char* body : { "", "<html>error</html>", "{\"result\":false}", "[]" }) {
        SideApp app;
        app.open(app::CHAT_LIST_SCENE);
        app.answer("getChatFriendList.php", body);
        EXPECT_EQ(app.driver().scene(), app::CHAT_LIST_SCENE) << body;
        EXPECT_TRUE(app.shows("Chat")) << body;
        EXPECT_FALSE(app.driver().alert()) << body;
        EXPECT_FALSE(app.spinnerShows()) << body;
    }

    SideApp app;
    app.open(app::CHAT_LIST_SCENE);
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    // The request outlives the screen that sent it, so its reply arrives while the games list is
    // current. It must neither change the scene nor draw a row.
    app.answer("getChatFriendList.php", FRIENDS);
    EXPECT_EQ(app.driver().scene(), "scripts.ListOfGames");
    EXPECT_FALSE(app.driver().find("Marigold"));
}

TEST(ChatList, ARefusalShowsAnEmptyListAndSaysWhy)
{
    SideApp app;
    app.open(app::CHAT_LIST_SCENE);
    // Unlike the bare {"result":false} above, this refusal carries a message, and that makes the
    // difference between a silent empty list and an alert.
    app.answer("getChatFriendList.php", R"({"result":false,"message":"This app may not use the game server.  Please update it."})");
    ASSERT_TRUE(app.driver().alert());
    EXPECT_EQ(app.driver().alert()->message, "This app may not use the game server.  Please update it.");
    app.driver().pressAlert("OK");
    EXPECT_EQ(app.driver().scene(), app::CHAT_LIST_SCENE);
    EXPECT_TRUE(app.shows("Back"));
    EXPECT_FALSE(app.spinnerShows());
}

TEST(ChatList, WithoutNetworkTheAlertShowsAndTheScreenKeepsItsBackButton)
{
    SideApp app;
    app.open(app::CHAT_LIST_SCENE);
    // A single failure may only lead to another attempt. failAll therefore fails the newest
    // matching request six times and lets the app run in between, until the alert comes.
    app.failAll("getChatFriendList.php");
    ASSERT_TRUE(app.driver().alert());
    EXPECT_EQ(app.driver().alert()->message, app::CONNECTION_ALERT_TEXT);
    app.driver().pressAlert("OK");
    EXPECT_TRUE(app.shows("Back"));
}

}
