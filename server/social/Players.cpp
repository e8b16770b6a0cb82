/*
 * Queries lists of players with their win and loss records and shapes them as JSON. The three list
 * methods select LISTED_COLUMNS, whose order readAll relies on to decode rows by position, so a
 * change to one needs a change to the other. Each query must supply the table aliases a, r and v.
 * Scripts then pass the rows to opponentRecord, which decides what the asker gets to see.
 */
#include "server/social/Players.h"

#include "server/store/Migrations.h"

namespace social {

namespace {

// The player (a), the player's record (r) and the asker's record against the player (v, the
// asker bound as ?1 or NULL).
constexpr const char* LISTED_COLUMNS
    = "a.player_id, a.alias, a.avatar, a.location, COALESCE(r.won, 0), COALESCE(r.loss, 0), COALESCE(r.tie, 0), "
      "COALESCE(v.won, 0), COALESCE(v.loss, 0), COALESCE(v.tie, 0), COALESCE(v.points, 0)";
// Left joins keep players who have no record yet. With a NULL asker the comparison matches no row
// of v, so the COALESCE columns come out as zeros.
constexpr const char* RECORD_JOINS = " LEFT JOIN player_records r ON r.player_id = a.player_id "
                                     "LEFT JOIN opponent_records v ON v.player_id = ?1 AND v.opponent_id = a.player_id ";

void bindAsker(store::Statement& statement, const std::optional<std::string>& askerID)
{
    statement.bind(1, askerID);
}

}

// Expects id, alias, avatar and location as the first four columns, in that order; the
// leaderboards read their rows through it too.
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
    // An empty location leaves the key out.
    if (!player.location.empty())
        json["location"] = player.location;
    return json;
}

// Each record is wrapped in an array of one element. vsRecord is missing, not zero, when there is
// no asker or when the listed player is the asker.
nlohmann::ordered_json opponentRecord(const ListedPlayer& listed, const std::optional<std::string>& askerID)
{
    nlohmann::ordered_json json = playerJson(listed.player);
    json["overallRecord"] = nlohmann::ordered_json::array({ listed.overall.toJson() });
    if (askerID && *askerID != listed.player.playerID)
        json["vsRecord"] = nlohmann::ordered_json::array({ listed.against.toJson() });
    return json;
}

// Takes over the statement and steps it to its end, so parameters must be bound beforehand.
std::vector<ListedPlayer> Players::readAll(store::Statement statement)
{
    std::vector<ListedPlayer> players;
    while (statement.step()) {
        ListedPlayer listed { readPlayer(statement), {}, {} };
        // Columns 4 to 6 are the overall record, which has no points; 7 to 10 are the record
        // against the asker, points last.
        listed.overall = { statement.integer(4), statement.integer(5), statement.integer(6), std::nullopt };
        listed.against = { statement.integer(7), statement.integer(8), statement.integer(9), statement.integer(10) };
        players.push_back(std::move(listed));
    }
    return players;
}

std::vector<ListedPlayer> Players::opponentsOf(const std::string& playerID)
{
    // Here v is the table the query starts from, so RECORD_JOINS, which would join it again, is
    // not used. The player id breaks ties between equal times and keeps the order stable.
    return readAll(m_db.query(std::string("SELECT ") + LISTED_COLUMNS
            + " FROM opponent_records v JOIN accounts a ON a.player_id = v.opponent_id "
              "LEFT JOIN player_records r ON r.player_id = a.player_id "
              "WHERE v.player_id = ?1 AND v.games > 0 ORDER BY v.latest_at DESC, a.player_id",
        playerID));
}

// A player may appear in activity many times; latest reduces that to one row with the highest
// time, so a turn at 900 and a session at 950 list the player once, at 950. The computer's row has
// time 0, which ranks it behind players with real times unless it has a recent turn of its own.
std::vector<ListedPlayer> Players::activeSince(std::int64_t since, const std::optional<std::string>& askerID)
{
    // Only activity since `since` is read (both through indexes); the computer is always listed.
    auto statement = m_db.query(std::string("WITH activity AS ("
                                            "  SELECT player_id, last_turn_at AS at FROM game_players WHERE last_turn_at >= ?2"
                                            "  UNION ALL SELECT player_id, created_at FROM sessions WHERE created_at >= ?2"
                                            "  UNION ALL SELECT player_id, 0 FROM accounts WHERE player_id = ?3),"
                                            " latest AS (SELECT player_id, MAX(at) AS at FROM activity GROUP BY player_id) "
                                            "SELECT ")
        + LISTED_COLUMNS + " FROM latest l JOIN accounts a ON a.player_id = l.player_id" + RECORD_JOINS
        + "ORDER BY l.at DESC, a.player_id LIMIT ?4");
    // The asker takes ?1 because RECORD_JOINS refers to it by that number; the query's own
    // parameters therefore start at ?2.
    bindAsker(statement, askerID);
    statement.bind(2, since).bind(3, store::COMPUTER_PLAYER_ID).bind(4, MAX_LIST_ROWS);
    return readAll(std::move(statement));
}

// Only confirmed accounts are searched. An empty text becomes the pattern "%%", which matches any
// alias, so the first MAX_LIST_ROWS by alias are returned.
std::vector<ListedPlayer> Players::withAliasContaining(const std::string& text, const std::optional<std::string>& askerID)
{
    auto statement = m_db.query(std::string("SELECT ") + LISTED_COLUMNS + " FROM accounts a" + RECORD_JOINS
        + "WHERE a.alias LIKE ?2 ESCAPE '\\' AND a.confirmed = 1 ORDER BY a.alias COLLATE NOCASE, a.player_id LIMIT ?3");
    bindAsker(statement, askerID);
    statement.bind(2, containsPattern(text)).bind(3, MAX_LIST_ROWS);
    return readAll(std::move(statement));
}

// Escapes LIKE's wildcards so they match literally: "5%_a" becomes "%5\%\_a%". The backslash is
// escaped as well, since it would otherwise act on the character after it. The query has to name
// the same character in its ESCAPE clause.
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
