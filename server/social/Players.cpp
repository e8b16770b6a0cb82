#include "server/social/Players.h"

namespace social {

PlayerRow readPlayer(const store::Statement& statement)
{
    return { statement.text(0), statement.text(1), statement.text(2), statement.text(3) };
}

nlohmann::ordered_json playerJson(const PlayerRow& player)
{
    nlohmann::ordered_json json;
    json["player_id"] = player.playerID;
    json["alias"] = player.alias;
    json["avatar_id"] = player.avatar;
    if (!player.location.empty())
        json["location"] = player.location;
    return json;
}

nlohmann::ordered_json opponentRecord(const PlayerRow& player, Records& records,
    const std::optional<std::string>& askerID)
{
    nlohmann::ordered_json json = playerJson(player);
    json["overallRecord"] = nlohmann::ordered_json::array({ records.overall(player.playerID).toJson() });
    if (askerID && *askerID != player.playerID)
        json["vsRecord"] = nlohmann::ordered_json::array({ records.against(*askerID, player.playerID).toJson() });
    return json;
}

std::vector<PlayerRow> Players::readAll(store::Statement statement)
{
    std::vector<PlayerRow> players;
    while (statement.step())
        players.push_back(readPlayer(statement));
    return players;
}

std::vector<PlayerRow> Players::opponentsOf(const std::string& playerID)
{
    return readAll(m_db.query(R"sql(
        WITH met AS (
            SELECT CASE WHEN creator_id = ?1 THEN invited_id ELSE creator_id END AS opponent_id,
                   MAX(last_played_at) AS latest
            FROM games
            WHERE (creator_id = ?1 OR invited_id = ?1) AND status <> 'declined'
            GROUP BY opponent_id)
        SELECT a.player_id, a.alias, a.avatar, a.location
        FROM met m JOIN accounts a ON a.player_id = m.opponent_id
        ORDER BY m.latest DESC, a.player_id)sql",
        playerID));
}

std::vector<PlayerRow> Players::activeSince(std::int64_t since)
{
    return readAll(m_db.query(R"sql(
        WITH activity AS (
            SELECT player_id, last_turn_at AS at FROM game_players WHERE last_turn_at IS NOT NULL
            UNION ALL
            SELECT player_id, created_at FROM sessions),
        latest AS (SELECT player_id, MAX(at) AS at FROM activity GROUP BY player_id)
        SELECT a.player_id, a.alias, a.avatar, a.location
        FROM accounts a LEFT JOIN latest l ON l.player_id = a.player_id
        WHERE l.at >= ?1 OR a.kind = 'computer'
        ORDER BY COALESCE(l.at, 0) DESC, a.player_id
        LIMIT ?2)sql",
        since, MAX_LIST_ROWS));
}

std::vector<PlayerRow> Players::withAliasContaining(const std::string& text)
{
    return readAll(m_db.query("SELECT player_id, alias, avatar, location FROM accounts "
                              "WHERE alias LIKE ?1 ESCAPE '\\' AND confirmed = 1 ORDER BY alias COLLATE NOCASE, player_id LIMIT ?2",
        containsPattern(text), MAX_LIST_ROWS));
}

std::string containsPattern(const std::string& text)
{
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

}
