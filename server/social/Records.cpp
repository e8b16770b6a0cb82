#include "server/social/Records.h"

#include "server/store/Dialect.h"

namespace social {

namespace {

// A game given up is finished with the other player as winner; a withdrawn one is never finished.
constexpr const char* TALLY = "SELECT COALESCE(SUM(CASE WHEN winner = ?1 THEN 1 ELSE 0 END), 0), "
                              "COALESCE(SUM(CASE WHEN winner = 'TIE' THEN 1 ELSE 0 END), 0), COUNT(*) "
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

std::string switchSql(store::EngineKind engine, const char* key)
{
    return store::json::switchOn(engine, "g.scoring_data", key);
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
    const store::EngineKind engine = m_db.kind();
    auto statement = m_db.query("SELECT COALESCE(SUM(" + store::json::memberNumber(engine, "s", "roundFinal") + "), 0) "
            "FROM games g JOIN rounds r ON r.game_id = g.game_id, " + store::json::members(engine, "r.score_detail", "s") + R"sql(
        WHERE ((g.creator_id = ?1 AND g.invited_id = ?2) OR (g.creator_id = ?2 AND g.invited_id = ?1))
          AND r.score_detail IS NOT NULL AND s.key = ?1 AND )sql" + store::json::memberIsObject(engine, "s"),
        playerID, opponentID);
    return statement.step() ? statement.integer(0) : 0;
}

}
