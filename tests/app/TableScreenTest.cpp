#include "ShellHarness.h"

#include "app/scripts/shell/SettingsManager.h"
#include "app/scripts/table/GameScreen1.h"
#include "app/scripts/table/TableBoard.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using shelltest::ShellHarness;

const std::string ME = "11111111111111111111111111111111";
const std::string OP = "22222222222222222222222222222222";
const std::string TURN_URL = std::string(shelltest::BASE_URL) + "/isItMyTurn.php";

std::string hand(const std::string& shortRow, const std::string& middle, const std::string& longRow,
    const std::string& dealt = "", json orders = json::object())
{
    json h = { { "m_shortHand", shortRow }, { "m_middleHand", middle }, { "m_longHand", longRow }, { "m_playableCards", dealt },
        { "m_cardOrders", orders } };
    return h.dump();
}

json record(json whosTurn, json extra = json::object())
{
    json game = { { "m_id", "g1" }, { "m_players", { ME, OP } }, { "m_round", 1 },
        { "m_currentTotalScore", json({ { ME, 12 }, { OP, 5 } }).dump() },
        { "m_playerHands", { { ME, hand("", "", "", "KS|RR|AD|10C|AC") }, { OP, hand("", "", "", "BB|BB|BB|BB|BB") } } } };
    if (!whosTurn.is_null())
        game["m_whosTurn"] = whosTurn;
    game.update(extra);
    return game;
}

std::string roundState(const json& game, json rules = json::object(), json extra = json::object())
{
    json base = { { "m_rounds", 3 }, { "m_pineapple", false }, { "m_jokers", true }, { "m_fantasyLand", false },
        { "m_fantasyLandLose", 2 } };
    base.update(rules);
    json reply = { { "gameData", game.dump() }, { "scoringData", base.dump() },
        { "aliases", json({ { ME, "Ann Lee" }, { OP, "Bob Smith  Jones" } }).dump() }, { "chat", "null" } };
    reply.update(extra);
    return reply.dump();
}

// A logged-in player's app on the table, every table request answered by `answer`.
struct Table {
    explicit Table(std::function<std::string(const platform::HttpRequest&)> answer, bool refresh = false)
        : harness(shelltest::Boot { .before = [refresh](app::AppContext& context) {
                                       if (refresh) {
                                           app::SettingsManager settings(context.runtime().documents());
                                           settings.setGameScreenRefresh(true);
                                           settings.save();
                                       }
                                   },
            .responder = [answer](const platform::HttpRequest& request) -> std::optional<platform::HttpReply> {
                if (request.url.find(".php") == std::string::npos)
                    return shelltest::reply("{}");
                if (request.url.ends_with("registerDevice.php"))
                    return shelltest::reply("{\"result\":true}");
                return shelltest::reply(answer(request));
            } })
    {
        harness.driver().idle();
        harness.state().m_playerID = ME;
        for (const char* name : { app::LIST_OF_GAMES_SCENE, app::GameScreen1::CHAT_SCENE }) {
            if (!harness.runtime().scenes().hasScene(name))
                harness.runtime().scenes().registerScene(name, [] { return std::make_shared<platform::Scene>(); });
        }
        harness.runtime().gotoScene(app::GAME_SCREEN_SCENE, platform::SceneOptions { .params = { { "gameID", "g1" }, { "roundID", 1 } } });
        harness.driver().idle();
    }
    platform::TestDriver& driver() { return harness.driver(); }
    bool shown(const std::string& name)
    {
        auto found = driver().find(name);
        return found && found->isVisible;
    }
    std::vector<std::string> columnOrder()
    {
        std::vector<std::pair<double, std::string>> cards;
        for (const char* code : { "KS", "RR", "AD", "10C", "AC" })
            cards.emplace_back(driver().find(code)->bounds.top, code);
        std::sort(cards.begin(), cards.end());
        std::vector<std::string> order;
        for (const auto& card : cards)
            order.push_back(card.second);
        return order;
    }
    ShellHarness harness;
};

TEST(TableScreen, AGameNotYetAcceptedShowsOnlyTheWaitingText)
{
    Table table([](const platform::HttpRequest&) { return roundState(record(json())); });
    EXPECT_TRUE(table.driver().isShowing(app::GameScreen1::WAITING_TEXT));
    EXPECT_TRUE(table.driver().isShowing("Round 1 of 3"));
    EXPECT_FALSE(table.driver().find("EC"));
    EXPECT_FALSE(table.driver().find("Done"));
    EXPECT_TRUE(table.driver().find(app::JOKER_ICON));
}

TEST(TableScreen, TheOpponentsTurnNamesThemAndRefreshesOnlyWithThePreference)
{
    for (bool refresh : { false, true }) {
        Table table([](const platform::HttpRequest&) { return roundState(record(OP), json::object(), { { "chat", json { { OP, "2" } } } }); },
            refresh);
        EXPECT_TRUE(table.driver().isShowing("It is Bob"));
        EXPECT_TRUE(table.driver().isShowing(" Smith  Jones's turn."));
        EXPECT_TRUE(table.shown("Next"));
        EXPECT_FALSE(table.shown("Done"));
        EXPECT_TRUE(table.driver().isShowing("2")) << "the unread badge";
        size_t fetches = table.harness.requestsTo(TURN_URL);
        table.driver().advance(app::GameScreen1::REFRESH_MS + 100);
        table.driver().idle();
        EXPECT_EQ(table.harness.requestsTo(TURN_URL), fetches + (refresh ? 1 : 0)) << refresh;
    }
}

TEST(TableScreen, SortingTogglesSuitThenValueOrder)
{
    Table table([](const platform::HttpRequest&) { return roundState(record(ME)); });
    EXPECT_EQ(table.columnOrder(), (std::vector<std::string> { "KS", "RR", "AD", "10C", "AC" }));
    ASSERT_TRUE(table.driver().tap("options"));
    ASSERT_TRUE(table.driver().tap("Sort Hand"));
    EXPECT_EQ(table.columnOrder(), (std::vector<std::string> { "AC", "10C", "AD", "KS", "RR" }));
    EXPECT_FALSE(table.shown("Sort Hand"));
    table.harness.runtime().queueShake();
    table.driver().idle();
    EXPECT_EQ(table.columnOrder(), (std::vector<std::string> { "RR", "AC", "AD", "10C", "KS" }));
}

TEST(TableScreen, DoneShowsOnceEveryCardIsPlacedAndOnlyResultOneIsAccepted)
{
    const struct {
        json result;
        bool accepted;
    } cases[] = { { 1, true }, { "1", true }, { true, false }, { "true", false }, { 0, false }, { json(), false } };
    for (const auto& row : cases) {
        bool sent = false;
        Table table([&](const platform::HttpRequest& request) {
            if (request.url.ends_with("updateRound.php")) {
                sent = true;
                json extra = json::object();
                if (!row.result.is_null())
                    extra["result"] = row.result;
                return roundState(record(OP), json::object(), extra);
            }
            return roundState(record(sent ? OP : ME));
        });
        auto screen = std::dynamic_pointer_cast<app::GameScreen1>(table.harness.runtime().scenes().getScene(app::GAME_SCREEN_SCENE));
        const auto& places = screen->dealtCards()->placement().rowPlaces();
        std::vector<std::string> codes { "KS", "RR", "AD", "10C", "AC" };
        for (size_t i = 0; i < codes.size(); ++i) {
            EXPECT_FALSE(table.shown("Done"));
            const auto& place = places[places.size() - 1 - i];
            ASSERT_TRUE(table.driver().drag(codes[i], place.x + place.width / 2, place.y + place.height / 2));
        }
        ASSERT_TRUE(table.shown("Done"));
        size_t fetches = table.harness.requestsTo(TURN_URL);
        ASSERT_TRUE(table.driver().tap("Done"));
        table.driver().idle();
        const auto& update = table.driver().requests().back().url.ends_with("updateRound.php")
            ? table.driver().requests().back()
            : table.driver().requests()[table.driver().requests().size() - 2];
        EXPECT_NE(update.body.find("gameData="), std::string::npos);
        EXPECT_EQ(table.harness.requestsTo(TURN_URL), fetches + (row.accepted ? 0 : 1)) << row.result.dump();
        EXPECT_TRUE(table.driver().isShowing("It is Bob")) << row.result.dump();
    }
}

TEST(TableScreen, ScoreChipsFollowTheServersRoundScore)
{
    json detail = { { ME, { { "misset", "true" }, { "roundFinal", -6 }, { "scoop", -3 } } },
        { OP, { { "misset", true }, { "scoop", 3 }, { "shortHandStandard", -3 }, { "middleHand", 0 }, { "punishmentBonus", "true" },
                  { "roundFinal", 6 }, { "fantasy", true } } } };
    json game = record("roundDone", { { "m_gameState", "roundDone" } });
    game["m_playerHands"] = { { ME, hand("2C|3C|4C", "5C|6C|7C|8C|9C", "JD|QD|KD|AD|10D") },
        { OP, hand("2H|3H|4H", "5H|6H|7H|8H|9H", "JS|QS|KS|AS|10S") } };
    Table table([&](const platform::HttpRequest&) { return roundState(game, json::object(), { { "scoreDetail", detail.dump() } }); });
    EXPECT_TRUE(table.driver().isShowing("MISSET"));
    EXPECT_TRUE(table.driver().isShowing("-6"));
    EXPECT_TRUE(table.driver().isShowing("3")) << "a JSON true misset draws the chips";
    EXPECT_TRUE(table.driver().isShowing("-3"));
    EXPECT_TRUE(table.driver().isShowing("2x"));
    EXPECT_TRUE(table.driver().isShowing("6"));
    EXPECT_TRUE(table.shown("Deal"));
    EXPECT_FALSE(table.shown("Next"));
    table.driver().screenshot("test-artifacts/table_chips.png");
}

TEST(TableScreen, TheGiveUpQuestionWarnsAWinningPlayer)
{
    Table table([](const platform::HttpRequest& request) {
        if (request.url.ends_with("declineGame.php"))
            return std::string("{\"result\":true}");
        return roundState(record(OP));
    });
    ASSERT_TRUE(table.driver().tap("options"));
    EXPECT_TRUE(table.shown("Chat"));
    ASSERT_TRUE(table.driver().tap("Give Up"));
    ASSERT_TRUE(table.driver().alert());
    EXPECT_EQ(table.driver().alert()->message, app::GameScreen1::FORFEIT_QUESTION);
    ASSERT_TRUE(table.driver().pressAlert("No"));
    table.driver().idle();
    EXPECT_FALSE(table.shown("Give Up"));
    EXPECT_EQ(table.harness.requestsTo(std::string(shelltest::BASE_URL) + "/declineGame.php"), 0u);
    ASSERT_TRUE(table.driver().tap("options"));
    ASSERT_TRUE(table.driver().tap("Give Up"));
    ASSERT_TRUE(table.driver().pressAlert("Yes"));
    table.driver().idle();
    EXPECT_EQ(table.harness.requestsTo(std::string(shelltest::BASE_URL) + "/declineGame.php"), 1u);
    EXPECT_EQ(table.driver().scene(), app::LIST_OF_GAMES_SCENE);
}

}
