// The games list screen offscreen on scripted replies: modes, polling, the pull, aliases, invitations,
// row taps, unread badges and the "More" menu.
#include "LobbyTestSupport.h"

#include "app/scripts/lobby/CreateGameSelectOpponent.h"
#include "app/scripts/shell/RememberedLogin.h"
#include "platform/Runtime.h"

#include <gtest/gtest.h>

namespace {

using lobbytest::gameData;
using lobbytest::Json;
using lobbytest::LobbyApp;
using lobbytest::listReply;
using lobbytest::ME;
using lobbytest::Summary;

const std::string BOB = "b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0";
const std::string ZED = "2ed02ed02ed02ed02ed02ed02ed02ed0";

Json everyone()
{
    return lobbytest::aliasMap({ { ME, "Me" }, { BOB, "Bob" }, { ZED, "Zed" } });
}

class ListOfGamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app.state().m_settings->saveSetting("aliases", everyone().dump());
        m_app.reply("getYourTurnGames.php", listReply(m_games, "null", everyone()));
        m_app.reply("getGames.php", listReply(m_games, "null", everyone()));
    }

    void open(Json params = nullptr) { m_app.go(app::LIST_OF_GAMES_SCENE, std::move(params)); }
    size_t sent(const std::string& script) const { return m_app.requestsTo(script).size(); }

    // Drags the list down past its top from the row that shows `text`, and lets go.
    void pull(const std::string& text)
    {
        auto found = m_app.driver().find(text);
        ASSERT_TRUE(found.has_value());
        ASSERT_TRUE(m_app.driver().drag(text, found->bounds.centerX(), found->bounds.centerY() + 400));
        m_app.harness().settle();
    }

    std::vector<Summary> m_games {
        { .gameID = "100" + ME, .opponent = BOB, .record = gameData(ME, "", "", Json { { ME, -4 }, { BOB, 4 } }) },
        { .gameID = "200" + ZED, .opponent = ZED, .creator = ZED },
    };
    LobbyApp m_app;
};

TEST_F(ListOfGamesTest, EachModeAsksItsListAndShowsItsRows)
{
    open();
    EXPECT_EQ(m_app.driver().scene(), app::LIST_OF_GAMES_SCENE);
    ASSERT_EQ(sent("getYourTurnGames.php"), 1u);
    EXPECT_EQ(m_app.requestsTo("getYourTurnGames.php")[0].body,
        "playerID=" + ME + "&key=" + app::urlencode(std::string_view(m_app.state().m_key)) + "&version=217&session=" + lobbytest::SESSION);
    EXPECT_EQ(sent("getAliases.php"), 0u);
    EXPECT_TRUE(m_app.driver().isShowing("Games"));
    EXPECT_TRUE(m_app.driver().isShowing("vs Bob"));
    EXPECT_TRUE(m_app.driver().isShowing("Your Turn"));
    EXPECT_TRUE(m_app.driver().isShowing("-4"));
    EXPECT_TRUE(m_app.driver().isShowing("vs Zed"));
    EXPECT_TRUE(m_app.driver().isShowing("Accept"));
    EXPECT_TRUE(m_app.driver().isShowing("See all of your games"));
    EXPECT_LT(m_app.topOf("vs Bob"), m_app.topOf("vs Zed"));
    EXPECT_LT(m_app.topOf("vs Zed"), m_app.topOf("See all of your games"));
    m_app.screenshot("ListOfGames-yourturn.png");

    open({ { "mode", 2 } });
    EXPECT_EQ(sent("getGames.php"), 1u);
    EXPECT_EQ(sent("getYourTurnGames.php"), 1u);
    EXPECT_TRUE(m_app.driver().isShowing("vs Bob"));
    EXPECT_FALSE(m_app.driver().isShowing("See all of your games"));
}

TEST_F(ListOfGamesTest, PollsEveryThirtySecondsOnlyInTheYourTurnMode)
{
    open();
    m_app.driver().advance(29000);
    EXPECT_EQ(sent("getYourTurnGames.php"), 1u);
    m_app.driver().advance(1000);
    m_app.harness().settle();
    EXPECT_EQ(sent("getYourTurnGames.php"), 2u);

    ASSERT_TRUE(m_app.driver().tap("See all of your games"));
    m_app.harness().settle();
    EXPECT_EQ(sent("getGames.php"), 1u);
    EXPECT_EQ(m_app.lobby().mode(), app::ListOfGames::ALLGAMES);
    m_app.driver().advance(90000);
    EXPECT_EQ(sent("getYourTurnGames.php"), 2u);
    EXPECT_EQ(sent("getGames.php"), 1u);
}

TEST_F(ListOfGamesTest, APullReachesTheServerOnlySevenSecondsAfterTheLastOne)
{
    open();
    pull("vs Bob");
    EXPECT_EQ(sent("getYourTurnGames.php"), 2u) << "the first pull of the run always asks";
    std::optional<int64_t> first = m_app.state().m_lastRefresh;
    ASSERT_TRUE(first.has_value());

    m_app.driver().advance(6000 - (m_app.harness().runtime().nowMs() % 1000));
    pull("vs Bob");
    EXPECT_EQ(sent("getYourTurnGames.php"), 2u);
    EXPECT_TRUE(m_app.driver().isShowing("Refresh..."));
    m_app.driver().advance(750);
    EXPECT_FALSE(m_app.driver().isShowing("Refresh..."));
    EXPECT_EQ(m_app.state().m_lastRefresh, first);

    m_app.driver().advance(1000);
    pull("vs Bob");
    EXPECT_EQ(sent("getYourTurnGames.php"), 3u);
    // The polling timer started afresh with that pull.
    m_app.driver().advance(29000);
    EXPECT_EQ(sent("getYourTurnGames.php"), 3u);
    m_app.driver().advance(1000);
    m_app.harness().settle();
    EXPECT_EQ(sent("getYourTurnGames.php"), 4u);
}

TEST_F(ListOfGamesTest, WhileAFingerDragsTheListPollsAreSkippedAndRepliesDropped)
{
    open();
    m_app.hold("getYourTurnGames.php");
    m_app.driver().advance(30000);
    ASSERT_EQ(sent("getYourTurnGames.php"), 2u);

    auto row = m_app.driver().find("vs Bob");
    ASSERT_TRUE(row.has_value());
    platform::Runtime& runtime = m_app.harness().runtime();
    double x = row->bounds.centerX(), y = row->bounds.centerY();
    runtime.queueTouch(platform::TouchPhase::Began, x, y);
    runtime.runOnce();
    runtime.queueTouch(platform::TouchPhase::Moved, x, y - 60);
    runtime.runOnce();
    EXPECT_TRUE(m_app.answer("getYourTurnGames.php", listReply({}, "null", everyone())));
    m_app.driver().advance(30000);
    EXPECT_EQ(sent("getYourTurnGames.php"), 2u) << "a poll during the drag is skipped";
    EXPECT_TRUE(m_app.driver().isShowing("vs Bob")) << "a reply during the drag is dropped";

    runtime.queueTouch(platform::TouchPhase::Ended, x, y - 60);
    runtime.runOnce();
    m_app.harness().settle();
    EXPECT_EQ(sent("getYourTurnGames.php"), 2u) << "a skipped poll is not sent later";
    m_app.release("getYourTurnGames.php");
    m_app.driver().advance(30000);
    m_app.harness().settle();
    EXPECT_EQ(sent("getYourTurnGames.php"), 3u);
}

TEST_F(ListOfGamesTest, AnOpponentMissingFromTheMapFetchesItOnceAndStoresIt)
{
    m_app.state().m_settings->deleteFile();
    std::string map = lobbytest::aliasMap({ { ME, "Me" }, { BOB, "Bob" } }).dump();
    m_app.reply("getAliases.php", map);
    m_app.reply("getYourTurnGames.php", listReply(m_games));
    open();
    EXPECT_EQ(sent("getAliases.php"), 2u) << "one at drawing time, one for the missing opponent";
    EXPECT_EQ(m_app.state().m_settings->get()["aliases"], map);
    EXPECT_TRUE(m_app.driver().isShowing("vs Bob"));
    EXPECT_TRUE(m_app.driver().isShowing("vs Unknown Player"));

    m_app.state().m_settings->deleteFile();
    m_app.reply("getYourTurnGames.php", listReply({}));
    open();
    EXPECT_EQ(sent("getAliases.php"), 3u) << "an empty list needs no map";
    EXPECT_TRUE(m_app.driver().isShowing("See all of your games"));
}

TEST_F(ListOfGamesTest, InvitationsAreAnsweredByTheirButtonsOnly)
{
    m_app.reply("confirmPlayer.php", "{\"result\":true}");
    m_app.reply("declineGame.php", "{\"result\":false,\"message\":\"This invitation was withdrawn or declined.\"}");
    auto viewer = m_app.record("scripts.CreateGame2");
    open();

    ASSERT_TRUE(m_app.driver().tap("vs Zed"));
    m_app.harness().settle();
    EXPECT_EQ(m_app.driver().scene(), app::LIST_OF_GAMES_SCENE);
    EXPECT_EQ(sent("getYourTurnGames.php"), 1u);

    ASSERT_TRUE(m_app.driver().tap("Accept"));
    m_app.driver().idle();
    ASSERT_EQ(sent("confirmPlayer.php"), 1u);
    EXPECT_EQ(lobbytest::fieldNames(m_app.requestsTo("confirmPlayer.php")[0].body),
        (std::vector<std::string> { "playerID", "gameID", "key", "version", "session" }));
    EXPECT_EQ(sent("getYourTurnGames.php"), 2u);

    ASSERT_TRUE(m_app.driver().tap("Decline"));
    m_app.driver().idle();
    ASSERT_EQ(sent("declineGame.php"), 1u);
    EXPECT_EQ(lobbytest::fieldNames(m_app.requestsTo("declineGame.php")[0].body),
        (std::vector<std::string> { "gameID", "key", "version", "session" }));
    EXPECT_NE(m_app.requestsTo("declineGame.php")[0].body.find("gameID=200" + ZED), std::string::npos);
    ASSERT_TRUE(m_app.driver().alert().has_value()) << "a refusal says why";
    EXPECT_EQ(m_app.driver().alert()->message, "This invitation was withdrawn or declined.");
    m_app.driver().pressAlert("OK");
    EXPECT_EQ(sent("getYourTurnGames.php"), 3u);

    ASSERT_TRUE(m_app.driver().tap("Scoring"));
    m_app.driver().idle();
    ASSERT_EQ(viewer->m_entries.size(), 1u);
    EXPECT_EQ(viewer->m_entries[0], (Json { { "scoring", "{\"m_rounds\":10}" }, { "name", "Scoring" },
                                        { "back", "scripts.ListOfGames" }, { "gameID", "200" + ZED } }));
}

TEST_F(ListOfGamesTest, AnInvitationTakesOneAnswerUntilTheServerReplies)
{
    m_app.hold("confirmPlayer.php");
    open();
    ASSERT_TRUE(m_app.driver().tap("Accept"));
    m_app.driver().tap("Accept");
    m_app.driver().tap("Decline");
    m_app.harness().settle();
    EXPECT_EQ(sent("confirmPlayer.php"), 1u);
    EXPECT_EQ(sent("declineGame.php"), 0u);
}

// A poll asked before the server answered the invitation's answer describes the game as it was: arriving
// after the reload, it would offer the invitation again.
TEST_F(ListOfGamesTest, AListAskedBeforeAnInvitationWasAnsweredCannotUndoTheReloadAfterIt)
{
    open();
    m_app.hold("confirmPlayer.php");
    m_app.hold("getYourTurnGames.php");
    ASSERT_TRUE(m_app.driver().tap("Accept"));
    m_app.driver().advance(app::ListOfGames::POLL_MS);
    m_app.harness().settle();
    ASSERT_EQ(sent("getYourTurnGames.php"), 2u) << "a poll while the answer is on its way";
    ASSERT_TRUE(m_app.answer("confirmPlayer.php", "{\"result\":true}"));
    m_app.harness().settle();
    ASSERT_EQ(sent("getYourTurnGames.php"), 3u) << "the reload after the answer";

    std::vector<Summary> accepted = m_games;
    accepted[1].record = gameData(ZED);
    const auto& log = m_app.harness().http().requests();
    std::vector<size_t> lists;
    for (size_t index = 0; index < log.size(); ++index) {
        if (lobbytest::scriptOf(log[index].url) == "getYourTurnGames.php")
            lists.push_back(index);
    }
    ASSERT_TRUE(m_app.harness().http().answer(lists[2], listReply(accepted, "null", everyone())));
    m_app.harness().settle();
    ASSERT_FALSE(m_app.driver().isShowing("Accept"));
    ASSERT_TRUE(m_app.harness().http().answer(lists[1], listReply(m_games, "null", everyone())));
    m_app.harness().settle();
    EXPECT_FALSE(m_app.driver().isShowing("Accept")) << "the invitation is answered";
    EXPECT_TRUE(m_app.driver().isShowing("vs Zed"));
}

// The app resumed while an invitation's answer is on its way: the list drawn anew asked before the server
// answered, so it may still offer the invitation; the answer must still lead to a list that does not.
TEST_F(ListOfGamesTest, AnInvitationAnsweredWhileTheAppResumedIsNotOfferedAgain)
{
    open();
    m_app.hold("confirmPlayer.php");
    m_app.hold("getYourTurnGames.php");
    ASSERT_TRUE(m_app.driver().tap("Accept"));
    m_app.harness().runtime().queueSystemEvent({ .type = platform::SystemEventType::Resume });
    m_app.driver().idle();
    ASSERT_EQ(sent("getYourTurnGames.php"), 2u) << "the resumed list asks for its games";
    ASSERT_TRUE(m_app.answer("getYourTurnGames.php", listReply(m_games, "null", everyone())));
    m_app.harness().settle();
    ASSERT_TRUE(m_app.driver().isShowing("Accept")) << "the server had not seen the answer yet";

    ASSERT_TRUE(m_app.answer("confirmPlayer.php", "{\"result\":true}"));
    m_app.harness().settle();
    ASSERT_EQ(sent("getYourTurnGames.php"), 3u) << "the answer reloads the list shown now";
    std::vector<Summary> accepted = m_games;
    accepted[1].record = gameData(ZED);
    ASSERT_TRUE(m_app.answer("getYourTurnGames.php", listReply(accepted, "null", everyone())));
    m_app.harness().settle();
    EXPECT_FALSE(m_app.driver().isShowing("Accept"));
    EXPECT_TRUE(m_app.driver().isShowing("vs Zed"));
}

TEST_F(ListOfGamesTest, AYourTurnPollArrivingAfterSeeAllLeavesTheAllGamesList)
{
    std::vector<Summary> all = m_games;
    all.push_back({ .gameID = "300" + BOB, .opponent = BOB, .record = gameData(BOB) });
    m_app.reply("getGames.php", listReply(all, "null", everyone()));
    open();
    m_app.hold("getYourTurnGames.php");
    m_app.driver().advance(app::ListOfGames::POLL_MS);
    m_app.harness().settle();
    ASSERT_EQ(sent("getYourTurnGames.php"), 2u);
    ASSERT_TRUE(m_app.driver().tap("See all of your games"));
    m_app.harness().settle();
    ASSERT_EQ(m_app.driver().findAll("vs Bob").size(), 2u);
    ASSERT_TRUE(m_app.answer("getYourTurnGames.php", listReply(m_games, "null", everyone())));
    m_app.harness().settle();
    EXPECT_EQ(m_app.lobby().mode(), app::ListOfGames::ALLGAMES);
    EXPECT_EQ(m_app.driver().findAll("vs Bob").size(), 2u) << "the list of all games stays";
    EXPECT_FALSE(m_app.driver().isShowing("See all of your games"));
}

TEST_F(ListOfGamesTest, AfterSeeAllTheAnswerReloadsTheAllGamesList)
{
    m_app.reply("confirmPlayer.php", "{\"result\":true}");
    open();
    ASSERT_TRUE(m_app.driver().tap("See all of your games"));
    m_app.driver().idle();
    ASSERT_TRUE(m_app.driver().tap("Accept"));
    m_app.driver().idle();
    EXPECT_EQ(sent("getGames.php"), 2u);
    EXPECT_EQ(sent("getYourTurnGames.php"), 1u);
}

TEST_F(ListOfGamesTest, AGameRowOpensTheTableWithTheQueue)
{
    auto table = m_app.record("scripts.GameScreen1");
    open();
    ASSERT_TRUE(m_app.driver().tap("Your Turn"));
    m_app.driver().idle();
    EXPECT_EQ(m_app.driver().scene(), "scripts.GameScreen1");
    ASSERT_EQ(table->m_entries.size(), 1u);
    Json queue = Json::array({ { { "gameID", "100" + ME }, { "roundID", 1 }, { "shown", false } } });
    EXPECT_EQ(table->m_entries[0], (Json { { "gameID", "100" + ME }, { "roundID", 1 }, { "gameIDList", queue } }));
}

TEST_F(ListOfGamesTest, TenPollsRebuildTheListWithoutLeavingEarlierRowsOrBadgesBehind)
{
    m_app.reply("getYourTurnGames.php", listReply(m_games, Json { { BOB, "2" }, { ZED, 1 } }, everyone()));
    open();
    const platform::Group& stage = *m_app.driver().runtime().stage();
    size_t drawn = shelltest::countObjects(stage);
    for (int poll = 0; poll < 10; ++poll) {
        m_app.driver().advance(app::ListOfGames::POLL_MS);
        m_app.driver().idle();
    }
    EXPECT_EQ(sent("getYourTurnGames.php"), 11u);
    EXPECT_EQ(shelltest::countObjects(stage), drawn);
    EXPECT_EQ(m_app.driver().findAll("3").size(), 1u) << "one badge beside the More button";
}

TEST_F(ListOfGamesTest, UnreadCountsShowOnTheRowAndTheMoreButtonUntilTheyAreRead)
{
    auto chat = m_app.record("scripts.ChatWindow");
    m_app.reply("getYourTurnGames.php", listReply(m_games, Json { { BOB, "2" }, { ZED, 1 } }, everyone()));
    open();
    EXPECT_TRUE(m_app.driver().isShowing("2"));
    EXPECT_TRUE(m_app.driver().isShowing("3")) << "the sum beside the More button";
    auto bobChat = m_app.driver().find("chat " + BOB);
    ASSERT_TRUE(bobChat.has_value());
    m_app.screenshot("ListOfGames-unread.png");

    m_app.reply("getYourTurnGames.php", listReply(m_games, "null", everyone()));
    m_app.driver().advance(30000);
    m_app.harness().settle();
    EXPECT_FALSE(m_app.driver().isShowing("3"));
    EXPECT_FALSE(m_app.driver().isShowing("2"));

    ASSERT_TRUE(m_app.driver().tap("chat " + BOB));
    m_app.driver().idle();
    ASSERT_EQ(chat->m_entries.size(), 1u);
    EXPECT_EQ(chat->m_entries[0], (Json { { "chatPlayerID", BOB }, { "alias", "Bob" }, { "back", "scripts.ListOfGames" } }));
}

TEST_F(ListOfGamesTest, TheMoreMenu)
{
    auto chatList = m_app.record("scripts.ChatList");
    open();
    ASSERT_TRUE(m_app.driver().tap(app::MORE_BUTTON));
    EXPECT_TRUE(m_app.driver().isShowing("Leaderboards"));
    EXPECT_TRUE(m_app.driver().isShowing("Logout"));
    m_app.screenshot("ListOfGames-menu.png");
    ASSERT_TRUE(m_app.driver().tap("Rate"));
    m_app.driver().idle();
    EXPECT_EQ(m_app.driver().scene(), app::LIST_OF_GAMES_SCENE);
    EXPECT_FALSE(m_app.harness().runtime().storeRate().shown().empty());
    EXPECT_FALSE(m_app.driver().isShowing("Logout"));

    ASSERT_TRUE(m_app.driver().tap(app::MORE_BUTTON));
    ASSERT_TRUE(m_app.driver().tap("Chat"));
    m_app.driver().idle();
    ASSERT_EQ(chatList->m_entries.size(), 1u);
    EXPECT_EQ(chatList->m_entries[0], (Json { { "back", "scripts.ListOfGames" } }));

    open();
    app::RememberedLoginStore store(m_app.harness().runtime().protectedStorage(), m_app.harness().runtime().documents());
    store.write({ .remember = ME, .hash = std::string(32, 'a'), .email = "me@example.com", .session = std::nullopt });
    ASSERT_TRUE(m_app.driver().tap(app::MORE_BUTTON));
    ASSERT_TRUE(m_app.driver().tap("Logout"));
    m_app.driver().idle();
    EXPECT_EQ(m_app.driver().scene(), app::LOGIN_SCENE);
    EXPECT_FALSE(m_app.state().m_playerID.has_value());
    EXPECT_FALSE(m_app.state().m_session.has_value());
    EXPECT_FALSE(store.read().has_value());
}

TEST_F(ListOfGamesTest, ALateListReplyReachesNoScreen)
{
    m_app.hold("getYourTurnGames.php");
    m_app.record(app::CREATE_GAME_SELECT_OPPONENT_SCENE);
    open();
    ASSERT_TRUE(m_app.driver().tap("add"));
    m_app.driver().idle();
    EXPECT_EQ(m_app.driver().scene(), app::CREATE_GAME_SELECT_OPPONENT_SCENE);
    EXPECT_TRUE(m_app.answer("getYourTurnGames.php", listReply(m_games, "null", everyone())));
    m_app.driver().idle();
    EXPECT_FALSE(m_app.driver().isShowing("vs Bob"));
    EXPECT_TRUE(m_app.lobby().gameIDList().empty());
}

TEST_F(ListOfGamesTest, ARepliesThatCannotBeReadShowNoGames)
{
    m_app.reply("getYourTurnGames.php", "<html>oops</html>");
    open();
    EXPECT_TRUE(m_app.driver().isShowing("See all of your games"));
    EXPECT_FALSE(m_app.driver().isShowing("vs Bob"));
    m_app.reply("getYourTurnGames.php", Json { { "games", "[not json" }, { "chat", 5 } }.dump());
    open();
    EXPECT_TRUE(m_app.driver().isShowing("See all of your games"));
}

}
