// The games list's data: rows made from summaries, their order, the next-game queue, the status texts,
// the unread counts and the alias cache.
#include "LobbyTestSupport.h"

#include "app/scripts/lobby/AliasMap.h"
#include "app/scripts/lobby/GameListEntry.h"
#include "app/scripts/shell/Reply.h"
#include "app/scripts/lobby/OpponentRecord.h"

#include <gtest/gtest.h>

namespace {

using lobbytest::gameData;
using lobbytest::Json;
using lobbytest::ME;
using lobbytest::Summary;

const std::string BOB = "b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0";

std::optional<app::AliasMap> aliases()
{
    return app::AliasMap::fromJson(lobbytest::aliasMap({ { ME, "Me" }, { BOB, "Bob" }, { "abe", "Abe" }, { "zed", "Zed" } }));
}

app::GameListEntry entryOf(const Summary& summary)
{
    std::optional<app::GameListEntry> entry = app::createDataObjectForList(summary.toJson(), aliases());
    EXPECT_TRUE(entry.has_value());
    return entry.value_or(app::GameListEntry {});
}

std::vector<std::string> idsOf(const std::vector<app::GameListEntry>& entries)
{
    std::vector<std::string> ids;
    for (const auto& entry : entries)
        ids.push_back(entry.gameID.value_or("-"));
    return ids;
}

TEST(LobbyOrder, TiersThenDatesAndAliases)
{
    std::vector<Summary> games {
        { .gameID = "finished-old", .opponent = BOB, .record = gameData(BOB, "gameDone", BOB), .date = "2024-01-01 00:00:00" },
        { .gameID = "own-invite", .opponent = BOB },
        { .gameID = "their-turn", .opponent = BOB, .record = gameData(BOB), .date = "2024-05-03 00:00:00" },
        { .gameID = "invite-abe", .opponent = "abe", .creator = "abe" },
        { .gameID = "my-turn-old", .opponent = BOB, .record = gameData(ME), .date = "2024-05-01 00:00:00" },
        { .gameID = "their-round-done", .opponent = BOB, .record = gameData(BOB, "roundDone"), .date = "2024-04-01 00:00:00" },
        { .gameID = "invite-zed", .opponent = "zed", .creator = "zed" },
        { .gameID = "my-round-done", .opponent = BOB, .record = gameData(ME, "roundDone"), .date = "2024-05-02 00:00:00" },
        { .gameID = "finished-new", .opponent = BOB, .record = gameData(BOB, "gameDone", ME), .date = "2024-06-01 00:00:00" },
        { .gameID = "no-turn-holder", .opponent = BOB, .record = gameData("") },
    };
    std::vector<app::GameListEntry> entries;
    for (const Summary& game : games)
        entries.push_back(entryOf(game));
    app::sortEntries(entries, ME);
    std::vector<std::string> ids = idsOf(entries);
    ASSERT_EQ(ids.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 6),
        (std::vector<std::string> { "my-round-done", "my-turn-old", "invite-zed", "invite-abe", "their-round-done", "their-turn" }));
    std::vector<std::string> tierFive(ids.begin() + 6, ids.begin() + 8);
    std::sort(tierFive.begin(), tierFive.end());
    EXPECT_EQ(tierFive, (std::vector<std::string> { "no-turn-holder", "own-invite" }));
    EXPECT_EQ(ids[8], "finished-new");
    EXPECT_EQ(ids[9], "finished-old");
}

TEST(LobbyOrder, DatesCompareAsReceived)
{
    auto dated = [](const std::string& id, Json date) {
        Json summary = Summary { .gameID = id, .opponent = BOB, .record = gameData(ME) }.toJson();
        summary["date_last_played"] = date;
        return *app::createDataObjectForList(summary, aliases());
    };
    std::vector<app::GameListEntry> entries { dated("nine", 9), dated("missing", nullptr), dated("ten", 10) };
    app::sortEntries(entries, ME);
    EXPECT_EQ(idsOf(entries), (std::vector<std::string> { "ten", "nine", "missing" }));
}

TEST(LobbyOrder, QueueHoldsTheGamesThatAwaitThePlayer)
{
    struct Case {
        Summary summary;
        bool queued;
    };
    const Case cases[] = {
        { { .gameID = "my-turn", .opponent = BOB, .record = gameData(ME) }, true },
        { { .gameID = "my-turn-absent-state", .opponent = BOB, .record = { { "m_whosTurn", ME } } }, true },
        { { .gameID = "their-turn", .opponent = BOB, .record = gameData(BOB) }, false },
        { { .gameID = "round-done", .opponent = BOB, .record = gameData(BOB, "roundDone") }, true },
        { { .gameID = "done-not-moved-on", .opponent = BOB, .record = gameData(BOB, "gameDone", BOB), .currentRound = 10, .roundID = 10 }, true },
        { { .gameID = "done-moved-on", .opponent = BOB, .record = gameData(BOB, "gameDone", BOB), .currentRound = 10, .roundID = 11 }, false },
        { { .gameID = "invitation", .opponent = BOB, .creator = BOB }, false },
    };
    for (const Case& c : cases) {
        Json queue = app::makeGameIDList({ entryOf(c.summary) }, ME);
        ASSERT_TRUE(queue.is_array());
        EXPECT_EQ(queue.size(), c.queued ? 1u : 0u) << c.summary.gameID;
        if (c.queued) {
            EXPECT_EQ(queue[0]["gameID"], c.summary.gameID);
            EXPECT_EQ(queue[0]["roundID"], c.summary.roundID);
            EXPECT_EQ(queue[0]["shown"], false);
        }
    }
}

TEST(LobbyOrder, StatusTexts)
{
    struct Case {
        Summary summary;
        std::string text;
        bool attention;
    };
    const Case cases[] = {
        { { .gameID = "g1", .opponent = BOB, .record = gameData(BOB, "roundDone"), .currentRound = 2, .roundID = 2 }, "Round is done", true },
        { { .gameID = "g2", .opponent = BOB, .record = gameData(BOB, "roundDone"), .currentRound = 3, .roundID = 2 }, "Bob's turn", false },
        { { .gameID = "g3", .opponent = BOB, .record = gameData(ME, "roundDone"), .currentRound = 3, .roundID = 2 }, "Your Turn", true },
        { { .gameID = "g4", .opponent = BOB, .record = gameData(BOB, "gameDone", "TIE"), .currentRound = 10, .roundID = 10 }, "Game ended in tie", true },
        { { .gameID = "g5", .opponent = BOB, .record = gameData(BOB, "gameDone", ME), .currentRound = 10, .roundID = 10 }, "Me is the winner.", true },
        { { .gameID = "g6", .opponent = BOB, .record = gameData(BOB, "gameDone", BOB), .currentRound = 10, .roundID = 11 }, "Bob is the winner.", false },
        { { .gameID = "g7", .opponent = BOB, .record = gameData(BOB, "gameDone", "stranger"), .currentRound = 10, .roundID = 11 }, "Unknown Player is the winner.", false },
        { { .gameID = "g8", .opponent = BOB, .record = gameData(ME) }, "Your Turn", true },
        { { .gameID = "g9", .opponent = BOB, .record = gameData(BOB) }, "Bob's turn", false },
    };
    for (const Case& c : cases) {
        app::StatusText status = app::statusText(entryOf(c.summary), ME, aliases());
        EXPECT_EQ(status.text, c.text) << c.summary.gameID;
        EXPECT_EQ(status.attention, c.attention) << c.summary.gameID;
    }
}

TEST(LobbyOrder, RowsFromSummaries)
{
    app::GameListEntry invitation = entryOf({ .gameID = "inv", .opponent = BOB, .creator = BOB });
    EXPECT_TRUE(invitation.confirm);
    EXPECT_FALSE(invitation.whoseTurn || invitation.gameState || invitation.winner || invitation.currentScore);
    EXPECT_EQ(invitation.opponent, "Bob");

    app::GameListEntry game = entryOf({ .gameID = "g", .opponent = BOB, .record = gameData(ME, "", "", Json { { ME, -3 }, { BOB, 3 } }) });
    EXPECT_FALSE(game.confirm);
    EXPECT_EQ(game.whoseTurn, ME);
    EXPECT_EQ(app::playerTotal(game.currentScore, ME), Json(-3));

    app::GameListEntry stranger = *app::createDataObjectForList(Summary { .gameID = "s", .opponent = "nobody" }.toJson(), aliases());
    EXPECT_FALSE(stranger.opponent.has_value());

    for (const Json& bad : { Json(nullptr), Json("text"), Json { { "player_id", BOB } }, Json { { "game_id", "" } } })
        EXPECT_FALSE(app::createDataObjectForList(bad, aliases()).has_value()) << bad.dump();
}

TEST(LobbyOrder, UnreadCounts)
{
    Json counts = app::unreadCountsFrom(Json { { BOB, 2 }, { "abe", "3" }, { "zed", "junk" }, { "eve", 0 } });
    EXPECT_EQ(app::unreadSum(counts), 5);
    EXPECT_EQ(app::unreadCountFor(counts, "abe"), Json("3"));
    EXPECT_FALSE(app::unreadCountFor(counts, "eve").has_value());
    EXPECT_FALSE(app::unreadCountFor(counts, "zed").has_value());
    EXPECT_EQ(app::unreadSum(app::unreadCountsFrom("null")), 0);
    EXPECT_EQ(app::shownValue(Json(2.5)), "2.5");
    EXPECT_EQ(app::shownValue(Json(7)), "7");
}

TEST(LobbyOrder, AliasCacheInTheSettings)
{
    lobbytest::LobbyApp lobby;
    std::optional<app::SaveToFile>& settings = lobby.state().m_settings;
    ASSERT_TRUE(settings.has_value());
    EXPECT_FALSE(app::readAliasCache(settings).isStored);
    settings->saveSetting("aliases", "null");
    EXPECT_FALSE(app::readAliasCache(settings).isStored);
    app::storeAliasCache(settings, "<html>");
    app::AliasCache broken = app::readAliasCache(settings);
    EXPECT_TRUE(broken.isStored);
    EXPECT_FALSE(broken.map.has_value());
    app::storeAliasCache(settings, lobbytest::aliasMap({ { BOB, "Bob" } }).dump());
    app::AliasCache cached = app::readAliasCache(settings);
    ASSERT_TRUE(cached.map.has_value());
    EXPECT_EQ(cached.map->alias(BOB), "Bob");
    EXPECT_EQ(cached.map->avatar(BOB), Json("3"));
    EXPECT_FALSE(cached.map->has("nobody"));
}

TEST(LobbyOrder, OpponentRecordsAndReplies)
{
    Json reply = Json::array({
        { { "player_id", BOB }, { "alias", "Bob" }, { "avatar_id", "4" }, { "location", "Oslo" },
            { "overallRecord", Json::array({ { { "won", 3 }, { "loss", "1" }, { "tie", 0 }, { "win_rate", 0.75 } } }) },
            { "vsRecord", Json::array() } },
        "not a record",
        { { "player_id", "abe" }, { "alias", "Abe" }, { "overallRecord", Json::array({ Json::object() }) } },
    });
    std::vector<app::OpponentRecord> opponents = app::opponentsFromReply(reply.dump());
    ASSERT_EQ(opponents.size(), 2u);
    EXPECT_EQ(opponents[0].overall->text(), "3/1/0 ");
    EXPECT_FALSE(opponents[0].versus.has_value());
    EXPECT_EQ(opponents[0].location, "Oslo");
    EXPECT_FALSE(opponents[1].overall.has_value());
    EXPECT_FALSE(opponents[1].isRandom());
    EXPECT_TRUE(app::OpponentRecord::fromJson(app::OpponentRecord::randomRecord()).isRandom());
    EXPECT_TRUE(app::opponentsFromReply("{\"result\":false}").empty());

    EXPECT_TRUE(app::isAccepted("{\"result\":true}"));
    EXPECT_FALSE(app::isAccepted("<html>"));
    EXPECT_EQ(app::refusalMessage("{\"result\":false,\"message\":\"No.\"}"), "No.");
    EXPECT_FALSE(app::refusalMessage("{\"result\":true}").has_value());
}

}
