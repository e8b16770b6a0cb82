#include "server/social/Leaderboards.h"

#include "server/social/Players.h"
#include "server/social/Records.h"
#include "server/social/Weeks.h"
#include "server/store/Dialect.h"

#include <string>

namespace social {

namespace {

// One side of each finished game with its winner; `wanted` narrows the games (a condition on g).
std::string sidesOfFinishedGames(const std::string& wanted)
{
    const std::string games = " FROM games g WHERE g.status = 'finished' AND g.winner IS NOT NULL AND " + wanted;
    return "sides AS (SELECT g.creator_id AS player_id, g.winner" + games
        + " UNION ALL SELECT g.invited_id AS player_id, g.winner" + games + ")";
}

std::string flagsSql(store::EngineKind engine)
{
    return switchSql(engine, "m_pineapple") + " = ?3 AND " + switchSql(engine, "m_jokers") + " = ?4";
}

// Columns 0-3 the player, 4 won, 5 tie, 6 games played.
std::string winBoardSql(const std::string& wanted)
{
    return "WITH " + sidesOfFinishedGames(wanted) + R"sql(,
        tally AS (
            SELECT player_id, SUM(CASE WHEN winner = player_id THEN 1 ELSE 0 END) AS won,
                   SUM(CASE WHEN winner = 'TIE' THEN 1 ELSE 0 END) AS tie, COUNT(*) AS played
            FROM sides GROUP BY player_id HAVING COUNT(*) >= ?5)
        SELECT a.player_id, a.alias, a.avatar, a.location, t.won, t.tie, t.played
        FROM tally t JOIN accounts a ON a.player_id = t.player_id
        ORDER BY CAST(t.won AS REAL) / t.played DESC, t.won DESC, a.alias COLLATE NOCASE, a.player_id
        LIMIT ?6)sql";
}

nlohmann::ordered_json rankedRow(const store::Statement& statement, int rank)
{
    nlohmann::ordered_json row;
    row["rank"] = rank;
    const nlohmann::ordered_json player = playerJson(readPlayer(statement));
    for (const auto& [key, value] : player.items())
        row[key] = value;
    return row;
}

nlohmann::ordered_json winBoard(store::Statement statement)
{
    auto board = nlohmann::ordered_json::array();
    while (statement.step()) {
        nlohmann::ordered_json row = rankedRow(statement, int(board.size()) + 1);
        WinLossRecord record;
        record.won = statement.integer(4);
        record.tie = statement.integer(5);
        record.loss = statement.integer(6) - record.won - record.tie;
        const nlohmann::ordered_json counts = record.toJson();
        for (const auto& [key, value] : counts.items())
            row[key] = value;
        board.push_back(std::move(row));
    }
    return board;
}

}

nlohmann::ordered_json lifetimeBoard(store::Database& db)
{
    // The week's parameters ?1 to ?4 go unused here, so both boards share one numbering.
    return winBoard(db.query(winBoardSql("1 = 1"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        LIFETIME_MIN_GAMES, MAX_LIST_ROWS));
}

nlohmann::ordered_json weeklyWinBoard(store::Database& db, const WeekFilter& week)
{
    const std::string wanted = "g.finished_at >= ?1 AND g.finished_at < ?2 AND " + flagsSql(db.kind());
    return winBoard(db.query(winBoardSql(wanted), week.start, week.start + SECONDS_PER_WEEK, week.pineapple,
        week.jokers, 1, MAX_LIST_ROWS));
}

nlohmann::ordered_json pointsPerRoundBoard(store::Database& db, const WeekFilter& week)
{
    auto statement = db.query(R"sql(
        WITH scored AS (
            SELECT s.key AS player_id, )sql" + store::json::memberNumber(db.kind(), "s", "roundFinal") + R"sql( AS points
            FROM rounds r JOIN games g ON g.game_id = r.game_id, )sql" + store::json::members(db.kind(), "r.score_detail", "s") + R"sql(
            WHERE r.scored_at >= ?1 AND r.scored_at < ?2 AND r.score_detail IS NOT NULL
              AND s.key IN (g.creator_id, g.invited_id) AND )sql" + store::json::memberIsObject(db.kind(), "s") + " AND "
            + flagsSql(db.kind()) + R"sql(),
        tally AS (
            SELECT player_id, COUNT(*) AS played, SUM(points) AS total
            FROM scored WHERE points IS NOT NULL GROUP BY player_id HAVING COUNT(*) >= ?5)
        SELECT a.player_id, a.alias, a.avatar, a.location, t.played, t.total
        FROM tally t JOIN accounts a ON a.player_id = t.player_id
        ORDER BY CAST(t.total AS REAL) / t.played DESC, t.played DESC, a.alias COLLATE NOCASE, a.player_id
        LIMIT ?6)sql",
        week.start, week.start + SECONDS_PER_WEEK, week.pineapple, week.jokers, WEEKLY_MIN_ROUNDS, MAX_LIST_ROWS);
    auto board = nlohmann::ordered_json::array();
    while (statement.step()) {
        nlohmann::ordered_json row = rankedRow(statement, int(board.size()) + 1);
        row["total_rounds"] = statement.integer(4);
        row["points_per_round"] = ratio(statement.integer(5), statement.integer(4));
        board.push_back(std::move(row));
    }
    return board;
}

}
