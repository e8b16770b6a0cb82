// Two players' apps, offscreen in this process, chatting and reading a leaderboard on the real server.
#include "app/config/AppConfig.h"
#include "app/scripts/shell/StartUp.h"
#include "app/scripts/side/ChatList.h"
#include "app/scripts/side/ChatWindow.h"
#include "app/scripts/side/LeaderBoardChoice.h"
#include "app/scripts/side/LeaderBoards.h"
#include "platform/CurlHttpClient.h"
#include "platform/Runtime.h"
#include "platform/TestDriver.h"
#include "platform/TextEntry.h"
#include "platform/controls/ControlSteps.h"
#include "tests/e2e/SignedInApp.h"
#include "tests/server/SocialTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using nlohmann::json;

using PlayerApp = e2e::SignedInApp;

// Ann sends two messages before Bob opens anything, so his list has to count 2. Bob reads and
// answers once, so hers has to count 1. Both apps stay open throughout, and each list is opened
// afresh to pick up what the other side did.
TEST(SideE2E, TwoPlayersChatBothWaysWithUnreadCounts)
{
    servertest::TestServer server;
    servertest::Login ann = server.createAccount("ann@example.com", "secret", "Ann");
    servertest::Login bob = server.createAccount("bob@example.com", "secret", "Bob");
    servertest::SocialTable(server).play().startGame(ann, bob, servertest::rulesWith(false, false, 1));
    PlayerApp annApp(server, ann);
    PlayerApp bobApp(server, bob);

    annApp.open(app::CHAT_WINDOW_SCENE, { { "chatPlayerID", bob.playerID }, { "alias", "Bob" }, { "back", "scripts.ListOfGames" } });
    ASSERT_TRUE(annApp.shows("Bob"));
    annApp.send("Good luck\nhave fun");
    // The line break typed into the message comes out as a space, on the sender's screen here and
    // on the receiver's below.
    EXPECT_TRUE(annApp.shows("Good luck have fun"));
    annApp.send("Your move");
    EXPECT_TRUE(annApp.shows("Your move"));

    bobApp.open(app::CHAT_LIST_SCENE, { { "back", "scripts.ListOfGames" } });
    ASSERT_TRUE(bobApp.shows("Ann"));
    EXPECT_TRUE(bobApp.shows("2"));
    ASSERT_TRUE(bobApp.driver().tap("Ann"));
    bobApp.driver().idle();
    EXPECT_EQ(bobApp.driver().scene(), app::CHAT_WINDOW_SCENE);
    EXPECT_TRUE(bobApp.shows("Good luck have fun"));
    EXPECT_TRUE(bobApp.shows("Your move"));
    bobApp.send("Thanks!");
    EXPECT_TRUE(bobApp.shows("Thanks!"));

    // Reading the conversation cleared Bob's count; Ann now has Bob's reply waiting.
    ASSERT_TRUE(bobApp.driver().tap("Back"));
    bobApp.driver().idle();
    EXPECT_EQ(bobApp.driver().scene(), app::CHAT_LIST_SCENE);
    EXPECT_TRUE(bobApp.shows("Ann"));
    // Ann's row was just found, so a missing "2" means the count was cleared and not that the row
    // is gone.
    EXPECT_FALSE(bobApp.shows("2"));
    annApp.open(app::CHAT_LIST_SCENE, { { "back", "scripts.ListOfGames" } });
    EXPECT_TRUE(annApp.shows("Bob"));
    // Only Bob's reply counts; Ann's own two messages don't.
    EXPECT_TRUE(annApp.shows("1"));
    ASSERT_TRUE(annApp.driver().tap("Bob"));
    annApp.driver().idle();
    EXPECT_TRUE(annApp.shows("Thanks!"));
    EXPECT_FALSE(annApp.driver().alert());
}

// Ann wins five games because Bob gives up, and the same result is then read from two boards. The
// trailing space in the record texts is part of the string looked up.
TEST(SideE2E, TheLifetimeAndOpponentBoardsShowAFinishedGame)
{
    servertest::TestServer server;
    servertest::Login ann = server.createAccount("ann@example.com", "secret", "Ann");
    servertest::Login bob = server.createAccount("bob@example.com", "secret", "Bob");
    servertest::SocialTable table(server);
    // The lifetime board lists players with five finished games or more.
    for (int game = 0; game < 5; ++game)
        table.gameWonByGiveUp(ann, bob);
    PlayerApp annApp(server, ann);

    annApp.open(app::LEADERBOARDS_SCENE, { { "leaderBoardType", "lifetime" }, { "pineapple", true }, { "jokers", true } });
    EXPECT_TRUE(annApp.shows("Leaderboard"));
    EXPECT_TRUE(annApp.shows("Ann"));
    EXPECT_TRUE(annApp.shows("Overall Record (5/0/0) "));
    // Five wins out of five games.
    EXPECT_TRUE(annApp.shows("Win Rate 100%"));
    EXPECT_TRUE(annApp.shows("Bob"));
    EXPECT_TRUE(annApp.shows("Overall Record (0/5/0) "));

    annApp.open(app::LEADERBOARDS_SCENE, { { "leaderBoardType", "opponent" }, { "pineapple", true }, { "jokers", true } });
    EXPECT_TRUE(annApp.shows("Your Opponents"));
    EXPECT_TRUE(annApp.shows("Bob"));
    // This board is seen from Ann's side: Bob's row carries her record against him, 5/0/0, where
    // the lifetime board gave his own, 0/5/0.
    EXPECT_TRUE(annApp.shows("Your Record Against (5/0/0) "));
    EXPECT_FALSE(annApp.driver().alert());
}

// The same five games are looked for twice, first with the filters that match them and then with
// those that don't.
TEST(SideE2E, TheWeeklyWinBoardFollowsTheFiltersChosenOnTheOptions)
{
    servertest::TestServer server;
    servertest::Login ann = server.createAccount("ann@example.com", "secret", "Ann");
    servertest::Login bob = server.createAccount("bob@example.com", "secret", "Bob");
    servertest::SocialTable table(server);
    // Five games this week, without pineapple and without jokers.
    for (int game = 0; game < 5; ++game)
        table.gameWonByGiveUp(ann, bob, servertest::rulesWith(false, false, 1));
    PlayerApp annApp(server, ann);
    platform::TestDriver& driver = annApp.driver();

    // Opens the options afresh, taps the given switches and views the board. An ASSERT in here
    // leaves only the lambda, so the test's own checks still run after a failed tap.
    auto viewBoard = [&driver](std::initializer_list<const char*> taps) {
        driver.runtime().gotoScene(app::LEADERBOARD_CHOICE_SCENE, { .params = json::object() });
        driver.idle();
        ASSERT_TRUE(platform::scrollBy(driver, 600));
        driver.idle();
        // The taps use the name that `switchName` builds from a label, not the label itself.
        for (const char* label : taps)
            ASSERT_TRUE(driver.tap(app::switchName(label))) << label;
        ASSERT_TRUE(driver.tap("View Leaderboard")) << driver.lastError();
        driver.idle();
    };

    // The first tap picks the board. The pineapple and joker filters start on, so the other two
    // taps turn them off, matching games played with neither.
    viewBoard({ "This Week's Win Record", "Pineapple", "Jokers" });
    EXPECT_TRUE(annApp.shows("This Week's Win Record"));
    EXPECT_TRUE(annApp.shows("Ann"));
    EXPECT_TRUE(annApp.shows("Weekly Record (5/0/0) "));
    EXPECT_TRUE(annApp.shows("Weekly Record (0/5/0) "));
    EXPECT_FALSE(driver.alert());

    // With both filters on, these games belong to another board.
    viewBoard({ "This Week's Win Record" });
    // The title proves that the board opened, so the record missing below is the filter's doing.
    // Tapping neither filter also relies on the options starting with both on again, whatever the
    // previous visit chose.
    EXPECT_TRUE(annApp.shows("This Week's Win Record"));
    EXPECT_FALSE(annApp.shows("Weekly Record (5/0/0) "));
    EXPECT_FALSE(driver.alert());
}

}
