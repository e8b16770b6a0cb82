#include "server/social/Records.h"

namespace social {

namespace {

// A game given up is finished with the other player as winner; a withdrawn one is never finished.
constexpr const char* TALLY = "SELECT COALESCE(SUM(winner = ?1), 0), COALESCE(SUM(winner = 'TIE'), 0), COUNT(*) "
                              "FROM games g WHERE g.status = 'finished' AND g.winner IS NOT NULL ";

WinLossRecord readTally(store::Statement statement)
{
    WinLossRecord record;
    if (statement.step()) {
        record.won = statement.integer(0);
        record.tie = statement.integer(1);
        record.loss = statement.integer(2) - record.won - record.tie;
    }
    return record;
}

}

nlohmann::ordered_json ratio(std::int64_t part, std::int64_t count)
{
    if (count == 0)
        return 0;
    if (part % count == 0)
        return part / count;
    return double(part) / double(count);
}

nlohmann::ordered_json WinLossRecord::toJson() const
{
    nlohmann::ordered_json record;
    record["won"] = won;
    record["loss"] = loss;
    record["tie"] = tie;
    record["win_rate"] = ratio(won, won + loss + tie);
    if (points)
        record["points"] = *points;
    return record;
}

std::string switchSql(const char* key)
{
    const std::string path = std::string("'$.") + key + "'";
    return "(CASE WHEN json_valid(g.scoring_data) THEN CASE json_type(g.scoring_data, " + path
        + ") WHEN 'true' THEN 1 WHEN 'integer' THEN json_extract(g.scoring_data, " + path
        + ") = 1 WHEN 'real' THEN json_extract(g.scoring_data, " + path + ") = 1.0 ELSE 0 END ELSE 0 END)";
}

WinLossRecord Records::overall(const std::string& playerID)
{
    return readTally(m_db.query(std::string(TALLY) + "AND (g.creator_id = ?1 OR g.invited_id = ?1)", playerID));
}

WinLossRecord Records::against(const std::string& playerID, const std::string& opponentID)
{
    WinLossRecord record = readTally(m_db.query(std::string(TALLY)
            + "AND ((g.creator_id = ?1 AND g.invited_id = ?2) OR (g.creator_id = ?2 AND g.invited_id = ?1))",
        playerID, opponentID));
    record.points = pointsAgainst(playerID, opponentID);
    return record;
}

std::int64_t Records::pointsAgainst(const std::string& playerID, const std::string& opponentID)
{
    auto statement = m_db.query(R"sql(
        SELECT COALESCE(SUM(json_extract(s.value, '$.roundFinal')), 0)
        FROM games g JOIN rounds r ON r.game_id = g.game_id,
             json_each(CASE WHEN json_valid(r.score_detail) THEN r.score_detail ELSE '{}' END) s
        WHERE ((g.creator_id = ?1 AND g.invited_id = ?2) OR (g.creator_id = ?2 AND g.invited_id = ?1))
          AND r.score_detail IS NOT NULL AND s.key = ?1 AND s.type = 'object')sql",
        playerID, opponentID);
    return statement.step() ? statement.integer(0) : 0;
}

}
