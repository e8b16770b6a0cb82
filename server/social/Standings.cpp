#include "server/social/Standings.h"

#include "server/social/Weeks.h"

namespace social {

namespace {

// The rank keys, as the schema describes them.
constexpr const char* WIN_KEY = " * 1099511627776 / ";
constexpr const char* POINTS_KEY = " * 4294967296 / ";
// A totals row keeps its player's alias, by which the boards rank ties.
constexpr const char* ALIAS_OF_PLAYER = "COALESCE((SELECT a.alias FROM accounts a WHERE a.player_id = ?), '')";

struct Result {
    int won { 0 };
    int loss { 0 };
    int tie { 0 };
};

// The SET list that adds one game's result (excluded) to the stored row of `table`.
std::string addedResult(const std::string& table)
{
    const std::string t = table + ".";
    return "won = " + t + "won + excluded.won, loss = " + t + "loss + excluded.loss, tie = " + t
        + "tie + excluded.tie, played = " + t + "played + 1, rate_key = (" + t + "won + excluded.won)" + WIN_KEY + "("
        + t + "played + 1)";
}

Result resultOf(const std::string& playerID, const std::string& winner)
{
    if (winner == playerID)
        return { 1, 0, 0 };
    if (winner == "TIE")
        return { 0, 0, 1 };
    return { 0, 1, 0 };
}

}

void Standings::gameCreated(const GameSides& game, std::int64_t playedAt)
{
    for (const auto& [player, opponent] : { std::pair(game.creatorID, game.invitedID), std::pair(game.invitedID, game.creatorID) }) {
        m_db.query("INSERT INTO opponent_records (player_id, opponent_id, games, latest_at, won, loss, tie, points) "
                   "VALUES (?, ?, 1, ?, 0, 0, 0, 0) ON CONFLICT (player_id, opponent_id) DO UPDATE SET "
                   "games = opponent_records.games + 1, "
                   "latest_at = CASE WHEN opponent_records.latest_at < excluded.latest_at "
                   "THEN excluded.latest_at ELSE opponent_records.latest_at END",
                player, opponent, playedAt)
            .run();
    }
}

void Standings::gamePlayed(const GameSides& game, std::int64_t playedAt)
{
    m_db.query("UPDATE opponent_records SET latest_at = ?1 WHERE latest_at < ?1 "
               "AND ((player_id = ?2 AND opponent_id = ?3) OR (player_id = ?3 AND opponent_id = ?2))",
            playedAt, game.creatorID, game.invitedID)
        .run();
}

void Standings::invitationDeclined(const GameSides& game)
{
    // The latest of the pair's other games, which only a pair's own games can tell.
    m_db.query("UPDATE opponent_records SET games = games - 1, latest_at = "
               "(SELECT COALESCE(MAX(g.last_played_at), 0) FROM games g WHERE g.status <> 'declined' "
               "AND ((g.creator_id = ?1 AND g.invited_id = ?2) OR (g.creator_id = ?2 AND g.invited_id = ?1))) "
               "WHERE (player_id = ?1 AND opponent_id = ?2) OR (player_id = ?2 AND opponent_id = ?1)",
            game.creatorID, game.invitedID)
        .run();
}

void Standings::roundScored(const GameSides& game, const server::game::RoundScores& scores, std::int64_t scoredAt)
{
    const std::int64_t week = weekStart(scoredAt);
    for (const auto& [player, opponent] : { std::pair(game.creatorID, game.invitedID), std::pair(game.invitedID, game.creatorID) }) {
        const auto score = scores.find(player);
        if (score == scores.end())
            continue;
        const std::int64_t points = score->second.roundFinal;
        m_db.query("UPDATE opponent_records SET points = points + ? WHERE player_id = ? AND opponent_id = ?", points,
                player, opponent)
            .run();
        m_db.query(std::string("INSERT INTO weekly_points (week_start, pineapple, jokers, player_id, rounds, points, rate_key, alias) "
                               "VALUES (?, ?, ?, ?, 1, ?, ?, ") + ALIAS_OF_PLAYER
                    + ") ON CONFLICT (week_start, pineapple, jokers, player_id) DO UPDATE SET "
                      "rounds = weekly_points.rounds + 1, points = weekly_points.points + excluded.points, "
                      "rate_key = (weekly_points.points + excluded.points)"
                    + POINTS_KEY + "(weekly_points.rounds + 1)",
                week, game.pineapple, game.jokers, player, points, points * std::int64_t(4294967296), player)
            .run();
    }
}

void Standings::gameFinished(const GameSides& game, const std::string& winner, std::int64_t finishedAt)
{
    const std::int64_t week = weekStart(finishedAt);
    addResult(game.creatorID, game.invitedID, winner, game, week);
    addResult(game.invitedID, game.creatorID, winner, game, week);
}

void Standings::addResult(const std::string& playerID, const std::string& opponentID, const std::string& winner,
    const GameSides& game, std::int64_t weekStart)
{
    const Result result = resultOf(playerID, winner);
    const std::int64_t key = std::int64_t(result.won) * std::int64_t(1099511627776);
    m_db.query(std::string("INSERT INTO player_records (player_id, won, loss, tie, played, rate_key, alias) "
                           "VALUES (?, ?, ?, ?, 1, ?, ") + ALIAS_OF_PLAYER + ") ON CONFLICT (player_id) DO UPDATE SET "
            + addedResult("player_records"),
            playerID, result.won, result.loss, result.tie, key, playerID)
        .run();
    m_db.query(std::string("INSERT INTO weekly_records (week_start, pineapple, jokers, player_id, won, loss, tie, played, "
                           "rate_key, alias) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ") + ALIAS_OF_PLAYER
            + ") ON CONFLICT (week_start, pineapple, jokers, player_id) DO UPDATE SET " + addedResult("weekly_records"),
            weekStart, game.pineapple, game.jokers, playerID, result.won, result.loss, result.tie, key, playerID)
        .run();
    m_db.query("UPDATE opponent_records SET won = won + ?, loss = loss + ?, tie = tie + ? WHERE player_id = ? AND opponent_id = ?",
            result.won, result.loss, result.tie, playerID, opponentID)
        .run();
}

}
