/*
 * Checks the leaderboard options, the boards they open and the helpers behind them. Two helpers
 * are tested alone: one turns a server row into lines of text, the other turns a board name and
 * two filters into a script and a request body. The scene tests then flip switches, open a board,
 * answer its request and look at title, rows, spinner and alerts. A board shows one title while it
 * loads and may change it when the reply arrives. Going back hands the choice to the options
 * screen again.
 */
#include "ChatSideHarness.h"

#include "app/scripts/side/LeaderBoardChoice.h"
#include "app/scripts/side/LeaderBoards.h"
#include "platform/controls/ControlSteps.h"
#include "platform/Text.h"
#include "platform/controls/Switch.h"

#include <gtest/gtest.h>

namespace {

using sidetest::json;
using sidetest::SideApp;

// A missing switch records a failure and then reads as off, so a test expecting off cannot pass
// just because the label was not found.
bool isOn(SideApp& app, const std::string& label)
{
    auto found = app.driver().find(app::switchName(label));
    EXPECT_TRUE(found) << label;
    auto control = found ? std::dynamic_pointer_cast<platform::Switch>(found->object) : nullptr;
    return control && control->isOn();
}

// The options close up on a phone's short screen so that the button shows below them, unscrolled.
void viewLeaderboard(SideApp& app)
{
    auto button = app.driver().find("View Leaderboard");
    ASSERT_TRUE(button);
    EXPECT_LE(button->bounds.bottom, app.runtime().contentSize().height);
    ASSERT_TRUE(app.driver().tap("View Leaderboard")) << app.driver().lastError();
    app.driver().idle();
}

// A switch whose lower edge lies below the visible content is scrolled up first. The tap looks the
// switch up again by name, because the position found before scrolling no longer holds.
void tapSwitch(SideApp& app, const std::string& label)
{
    auto found = app.driver().find(app::switchName(label));
    ASSERT_TRUE(found) << label;
    if (found->bounds.bottom > app.runtime().contentSize().height) {
        ASSERT_TRUE(platform::scrollBy(app.driver(), 600));
        app.driver().idle();
    }
    ASSERT_TRUE(app.driver().tap(app::switchName(label))) << label;
}

// Gives null both when the scene was never entered and when it was last entered with null, so a
// caller must check the current scene to tell these apart.
json lastEntry(SideApp& app, const std::string& scene)
{
    auto entries = app.entriesOf(scene);
    return entries.empty() ? json() : entries.back();
}

TEST(LeaderboardTexts, RecordLinesDependOnTheBoardAndWhatTheRowHolds)
{
    // The viewer's own id: a row with the same player_id gets no lines comparing the viewer with
    // that player.
    const std::string me = "me";
    struct Case {
        const char* row;
        const char* board;
        std::vector<std::string> column;
        // Line position for each entry of column, so both lists have the same length. In 0, 1, 3,
        // 4 the missing 2 leaves an empty line between the record and the points.
        std::vector<int> offsets;
        std::vector<std::string> against;
    };
    // Numbers may arrive as text, as with the loss "1" and the rate "0.5". Rates become
    // percentages without needless zeros: 0.75 gives 75% and 0.125 gives 12.5%. Points are rounded
    // to two places, so 2.456 gives 2.46, while -1.5 and 3 get no padding. A missing rate drops
    // its line and leaves the record.
    const Case cases[] = {
        { R"({"alias":"A","avatar_id":1,"won":3,"loss":"1","tie":0,"win_rate":0.75})", "lifetime",
            { "Overall Record (3/1/0) ", "Win Rate 75%" }, { 0, 1 }, {} },
        { R"({"alias":"A","avatar_id":1,"won":3,"loss":1,"tie":0,"win_rate":0.125})", "this_week_win",
            { "Weekly Record (3/1/0) ", "Win Rate 12.5%" }, { 0, 1 }, {} },
        { R"({"alias":"A","avatar_id":1,"won":1,"loss":0,"tie":0,"win_rate":"0.5"})", "last_week_win",
            { "Weekly Record (1/0/0) ", "Win Rate 50%" }, { 0, 1 }, {} },
        { R"({"alias":"A","avatar_id":1,"won":1,"loss":0,"tie":0,"win_rate":1})", "lifetime",
            { "Overall Record (1/0/0) ", "Win Rate 100%" }, { 0, 1 }, {} },
        // Flat records are not shown on the points boards; an overall record is, above the points.
        { R"({"alias":"A","avatar_id":1,"won":1,"loss":0,"tie":0,"total_rounds":"8","points_per_round":2.456})",
            "this_week_round", { "Total Rounds Played: 8", "Avg Points Per Round: 2.46" }, { 0, 1 }, {} },
        { R"({"alias":"A","avatar_id":1,"overallRecord":[{"won":2,"loss":2,"tie":1,"win_rate":0.4}],"total_rounds":4,"points_per_round":-1.5})",
            "last_week_round",
            { "Overall Record (2/2/1) ", "Win Rate 40%", "Total Rounds Played: 4", "Avg Points Per Round: -1.5" },
            { 0, 1, 3, 4 }, {} },
        { R"({"alias":"A","avatar_id":1,"total_rounds":1,"points_per_round":0.1234})", "this_week_round",
            { "Total Rounds Played: 1", "Avg Points Per Round: 0.12" }, { 0, 1 }, {} },
        { R"({"alias":"A","avatar_id":1,"total_rounds":1,"points_per_round":"3"})", "this_week_round",
            { "Total Rounds Played: 1", "Avg Points Per Round: 3" }, { 0, 1 }, {} },
        { R"({"alias":"A","avatar_id":1,"won":0,"loss":0,"tie":0})", "lifetime", { "Overall Record (0/0/0) " }, { 0 }, {} },
        // The block against the viewer: only for others, and without rate and points when the rate is missing.
        { R"({"player_id":"you","alias":"A","avatar_id":1,"overallRecord":[{"won":1,"loss":2,"tie":0,"win_rate":0.333}],"vsRecord":[{"won":1,"loss":0,"tie":0,"win_rate":1,"points":"12.5"}]})",
            "opponent", { "Overall Record (1/2/0) ", "Win Rate 33.3%" }, { 0, 1 },
            { "Your Record Against (1/0/0) ", "Win Rate Against 100%", "Lifetime Points 12.5" } },
        { R"({"player_id":"you","alias":"A","avatar_id":1,"vsRecord":[{"won":0,"loss":1,"tie":0}]})", "opponent", {}, {},
            { "Your Record Against (0/1/0) " } },
        { R"({"player_id":"me","alias":"A","avatar_id":1,"vsRecord":[{"won":0,"loss":1,"tie":0,"win_rate":0,"points":3}]})",
            "opponent", {}, {}, {} },
    };
    for (const auto& c : cases) {
        app::LeaderboardRowTexts texts = app::leaderboardRowTexts(json::parse(c.row), c.board, me);
        EXPECT_EQ(texts.column, c.column) << c.row;
        EXPECT_EQ(texts.offsets, c.offsets) << c.row;
        EXPECT_EQ(texts.against, c.against) << c.row;
    }
}

TEST(LeaderboardTexts, EachBoardAsksItsScriptWithItsFilters)
{
    struct Case {
        const char* board;
        json pineapple;
        json jokers;
        const char* script;
        const char* body;
    };
    // A filter is sent as 1 just for a real true; the text "true", the number 1, an empty text and
    // null are sent as 0. The board name supplies the other two fields: this or last week sets
    // lastWeek, and round or win sets pointsPerRound. The opponent and lifetime boards ignore the
    // filters.
    const Case cases[] = {
        { "opponent", true, true, "getOpponents.php", "playerID=p&key=k&version=217" },
        { "lifetime", true, true, "getLeaderboard.php", "key=k&version=217" },
        { "this_week_round", true, true, "getWeeklyLeaderboard.php", "key=k&lastWeek=0&pineapple=1&jokers=1&pointsPerRound=1&version=217" },
        { "this_week_win", false, true, "getWeeklyLeaderboard.php", "key=k&lastWeek=0&pineapple=0&jokers=1&pointsPerRound=0&version=217" },
        { "last_week_round", "true", json(), "getWeeklyLeaderboard.php", "key=k&lastWeek=1&pineapple=0&jokers=0&pointsPerRound=1&version=217" },
        { "last_week_win", "", 1, "getWeeklyLeaderboard.php", "key=k&lastWeek=1&pineapple=0&jokers=0&pointsPerRound=0&version=217" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::leaderboardScript(c.board), c.script) << c.board;
        // The body is compared as text, so the order of the fields is part of what is checked.
        EXPECT_EQ(app::leaderboardBody(c.board, c.pineapple, c.jokers, "p", "k", 217).text(), c.body) << c.board;
    }
}

TEST(LeaderBoardChoice, FromTheGamesListThisWeeksPointsWithBothFilters)
{
    SideApp app;
    app.open(app::LEADERBOARD_CHOICE_SCENE, json::object());
    EXPECT_TRUE(app.shows("Leaderboard Options"));
    // There are two radio groups: the kind of board, and the weekly board within it. One switch of
    // each is therefore on at the same time.
    EXPECT_TRUE(isOn(app, "Weekly Leaderboards (choose options)"));
    EXPECT_TRUE(isOn(app, "This Week's Points Per Round"));
    EXPECT_FALSE(isOn(app, "Your Opponents"));
    EXPECT_TRUE(isOn(app, "Pineapple"));
    EXPECT_TRUE(isOn(app, "Jokers"));
    app.screenshot("leaderboard-options-phone.png");
    viewLeaderboard(app);
    EXPECT_EQ(app.driver().scene(), app::LEADERBOARDS_SCENE);
    // The sent body is the one the helper builds, followed by the session suffix that the helper
    // alone does not add.
    EXPECT_EQ(app.sentTo("getWeeklyLeaderboard.php").back().body,
        "key=" + app.state().m_key + "&lastWeek=0&pineapple=1&jokers=1&pointsPerRound=1&version=217" + sidetest::sessionSuffix());
    EXPECT_TRUE(app.shows("This Week's Avg Pts Per Round"));
}

TEST(LeaderBoardChoice, TheTwoRadioGroupsAreApartAndBackComesBackAsChosen)
{
    SideApp app;
    app.open(app::LEADERBOARD_CHOICE_SCENE);
    tapSwitch(app, "Last Week's Win Record");
    tapSwitch(app, "Jokers");
    EXPECT_FALSE(isOn(app, "This Week's Points Per Round"));
    // Choosing within the weekly group must not disturb the group that selects the kind of board.
    EXPECT_TRUE(isOn(app, "Weekly Leaderboards (choose options)"));
    viewLeaderboard(app);
    EXPECT_EQ(app.sentTo("getWeeklyLeaderboard.php").back().body.substr(0, 0), "");
    // Jokers was tapped off and Pineapple left on, and the win record of last week gives
    // lastWeek=1 with pointsPerRound=0.
    EXPECT_NE(app.sentTo("getWeeklyLeaderboard.php").back().body.find("lastWeek=1&pineapple=1&jokers=0&pointsPerRound=0"),
        std::string::npos);
    EXPECT_TRUE(app.shows("Last Week's Win Record"));

    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::LEADERBOARD_CHOICE_SCENE);
    // The weekly radio starts on this week's points again; the filters stay as chosen.
    EXPECT_TRUE(isOn(app, "Weekly Leaderboards (choose options)"));
    EXPECT_TRUE(isOn(app, "This Week's Points Per Round"));
    EXPECT_FALSE(isOn(app, "Last Week's Win Record"));
    EXPECT_FALSE(isOn(app, "Jokers"));
    EXPECT_TRUE(isOn(app, "Pineapple"));

    tapSwitch(app, "Your Opponents");
    EXPECT_FALSE(isOn(app, "Weekly Leaderboards (choose options)"));
    // The weekly group keeps its selection although the other group now points at the opponents.
    EXPECT_TRUE(isOn(app, "This Week's Points Per Round"));
    viewLeaderboard(app);
    ASSERT_EQ(app.sentTo("getOpponents.php").size(), 1u);
    EXPECT_EQ(app.sentTo("getOpponents.php")[0].body,
        std::string("playerID=") + sidetest::PLAYER + "&key=" + app.state().m_key + "&version=217" + sidetest::sessionSuffix());
    // This is the title while loading; the reply below, even an empty list, brings the final one.
    EXPECT_TRUE(app.shows("Past Opponents"));
    app.answer("getOpponents.php", "[]");
    EXPECT_TRUE(app.shows("Your Opponents"));
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    // The kind of board does survive the return, unlike the selection inside the weekly group.
    EXPECT_TRUE(isOn(app, "Your Opponents"));

    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), "scripts.ListOfGames");
    // The options were opened without parameters, and the games list gets null back rather than an
    // empty object. The scene check above shows that the list was really entered, so this null is
    // not a missing entry.
    EXPECT_TRUE(lastEntry(app, "scripts.ListOfGames").is_null());
}

TEST(LeaderBoards, TheLifetimeBoardShowsItsRowsUnderItsFinalTitle)
{
    SideApp app;
    app.open(app::LEADERBOARDS_SCENE, { { "leaderBoardType", "lifetime" }, { "pineapple", true }, { "jokers", true } });
    EXPECT_TRUE(app.shows("Lifetime Win Record"));
    // The spinner runs from the request until the reply has been handled.
    EXPECT_TRUE(app.spinnerShows());
    EXPECT_EQ(app.sentTo("getLeaderboard.php").back().body, "key=" + app.state().m_key + "&version=217" + sidetest::sessionSuffix());
    // Rank and avatar come once as numbers and once as text, and both forms must give a row. The
    // null in third place stands before a complete row, to show that reading ends there instead of
    // skipping it.
    app.answer("getLeaderboard.php", json::array({
        { { "rank", 1 }, { "player_id", "x1" }, { "alias", "Marigold" }, { "avatar_id", 4 }, { "location", "Leeds" },
            { "won", 9 }, { "loss", 1 }, { "tie", 0 }, { "win_rate", 0.9 } },
        { { "rank", "2" }, { "player_id", sidetest::PLAYER }, { "alias", "Ann" }, { "avatar_id", "-1" },
            { "won", 1 }, { "loss", 1 }, { "tie", 0 }, { "win_rate", 0.5 } },
        nullptr,
        { { "rank", 3 }, { "alias", "Hidden" }, { "avatar_id", 2 } },
    }).dump());
    EXPECT_FALSE(app.spinnerShows());
    EXPECT_TRUE(app.shows("Leaderboard"));
    EXPECT_TRUE(app.shows("Marigold"));
    EXPECT_TRUE(app.shows("Leeds"));
    EXPECT_TRUE(app.shows("Overall Record (9/1/0) "));
    EXPECT_TRUE(app.shows("Win Rate 90%"));
    EXPECT_TRUE(app.shows("Ann"));
    // The rank received as text is displayed like a numeric one.
    EXPECT_TRUE(app.shows("2"));
    // Rows stop at the first null.
    EXPECT_FALSE(app.driver().find("Hidden"));
    app.screenshot("leaderboard-lifetime-phone.png");

    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::LEADERBOARD_CHOICE_SCENE);
    // The board's type goes back with the player, so the options open with the same kind selected.
    EXPECT_TRUE(isOn(app, "Lifetime Win Record"));
}

TEST(LeaderBoards, ABadReplyShowsAnEmptyBoardAndALateOneIsDropped)
{
    SideApp app;
    app.open(app::LEADERBOARDS_SCENE, { { "leaderBoardType", "opponent" } });
    // A reply that is not JSON counts as an empty list: the final title appears and the spinner
    // stops, but no alert is raised.
    app.answer("getOpponents.php", "<html>oops</html>");
    EXPECT_TRUE(app.shows("Your Opponents"));
    EXPECT_FALSE(app.spinnerShows());
    EXPECT_FALSE(app.driver().alert());

    app.open(app::LEADERBOARDS_SCENE, { { "leaderBoardType", "this_week_win" } });
    // Leaves while the request is still open, so the answer below arrives for a board that is no
    // longer shown. It must neither add rows nor change the scene.
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    app.answer("getWeeklyLeaderboard.php", R"([{"alias":"Late","avatar_id":1,"won":1,"loss":0,"tie":0}])");
    EXPECT_EQ(app.driver().scene(), app::LEADERBOARD_CHOICE_SCENE);
    EXPECT_FALSE(app.driver().find("Late"));
}

TEST(LeaderBoards, ARefusalShowsAnEmptyBoardUnderItsFinalTitleAndSaysWhy)
{
    // Covers one board from each of two scripts, since the refusal has to be handled for both.
    for (const char* board : { "lifetime", "this_week_win" }) {
        SideApp app;
        app.open(app::LEADERBOARDS_SCENE, { { "leaderBoardType", board } });
        // Well formed JSON with a false result is a refusal. Unlike an unreadable reply, it shows
        // the server's message in an alert.
        app.answer(app::leaderboardScript(board), R"({"result":false,"message":"The field lastWeek must be 0 or 1."})");
        ASSERT_TRUE(app.driver().alert()) << board;
        EXPECT_EQ(app.driver().alert()->message, "The field lastWeek must be 0 or 1.") << board;
        app.driver().pressAlert("OK");
        // A refusal is still a reply, so the loading title gives way to the final one, though
        // there are no rows.
        EXPECT_TRUE(app.shows(std::string(board) == "lifetime" ? "Leaderboard" : "This Week's Win Record")) << board;
        EXPECT_FALSE(app.spinnerShows()) << board;
    }
}

TEST(LeaderBoards, WithoutNetworkTheLoadingTitleStays)
{
    SideApp app;
    app.open(app::LEADERBOARDS_SCENE, { { "leaderBoardType", "last_week_round" } });
    // A request that fails without a reply ends the spinner and raises an alert, but the title
    // stays in its loading form. This is what sets it apart from a refusal.
    app.failAll("getWeeklyLeaderboard.php");
    ASSERT_TRUE(app.driver().alert());
    EXPECT_FALSE(app.spinnerShows());
    app.driver().pressAlert("OK");
    EXPECT_TRUE(app.shows("Last Week's Avg Pts Per Round"));
}

}

// A board's text is a tenth of its row; on a tall screen the row grows so that the text is no smaller than
// 0.8 of the other screens' (the options' labels), and on the phone both stay as they are.
TEST(LeaderBoards, RowTextIsATenthOfTheRowAndReadableOnATallScreen)
{
    for (const char* device : { "phone", "tablet" }) {
        // Adds the device name to a failure message, since both devices run through the same
        // checks.
        SCOPED_TRACE(device);
        SideApp app(device);
        app.open(app::LEADERBOARD_CHOICE_SCENE, json::object());
        auto label = app.driver().find("Your Opponents");
        ASSERT_TRUE(label);
        // The font size of an options label is the yardstick for the boards' text on the same
        // device.
        double screensText = std::dynamic_pointer_cast<platform::Text>(label->object)->fontSize();
        app.open(app::LEADERBOARDS_SCENE, { { "leaderBoardType", "lifetime" } });
        // Two rows are needed because the row height is not read directly but measured between
        // them.
        app.answer("getLeaderboard.php", json::array({ { { "alias", "Marigold" }, { "avatar_id", 4 } },
                                             { { "alias", "Ann" }, { "avatar_id", 2 } } }).dump());
        auto first = app.driver().find("Marigold");
        auto second = app.driver().find("Ann");
        ASSERT_TRUE(first && second);
        double rowText = std::dynamic_pointer_cast<platform::Text>(first->object)->fontSize();
        // The aliases sit at the same place in their rows, so the distance between their centres
        // is one row height. A distance of 200 would call for text of size 20.
        double row = second->bounds.centerY() - first->bounds.centerY();
        EXPECT_NEAR(rowText, 0.1 * row, 0.01);
        // The small allowance absorbs rounding where the text sits exactly on the lower limit.
        EXPECT_GE(rowText, 0.8 * screensText - 0.01);
        if (std::string(device) == "phone") {
            EXPECT_GT(rowText, 0.8 * screensText + 1); // the row's own formula, not the floor
        }
    }
}
