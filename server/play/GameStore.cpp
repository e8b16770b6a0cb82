/*
 * Reads and writes the tables behind a game, its two players and its rounds, and turns result rows
 * into the structs that callers work with. Readers go by column position, so a query selects the
 * shared column list first and adds its extra columns after it. insertGame creates the rows that
 * updateGame, saveRound, setMovedOn and recordTurn later change. No method here opens a
 * transaction: a caller whose writes must stand or fall together opens one around them.
 */
#include "server/play/GameStore.h"

#include "server/store/Migrations.h"


namespace play {

namespace {

// gameFrom reads these by position, game_id at 0 up to finished_at at 11. A change of order or
// number has to be made in the prefixed list, the count and gameFrom as well.
constexpr const char* GAME_COLUMNS = "game_id, creator_id, invited_id, scoring_data, rounds, status, current_round, "
                                     "winner, quit_by, created_at, last_played_at, finished_at";
// The same columns in the same order for joins, where a bare game_id would be ambiguous because
// rounds and game_players have one too.
constexpr const char* G_GAME_COLUMNS = "g.game_id, g.creator_id, g.invited_id, g.scoring_data, g.rounds, g.status, "
                                       "g.current_round, g.winner, g.quit_by, g.created_at, g.last_played_at, g.finished_at";
// Also the index of the first column after the shared list: 12 is r.round in findTable and
// p.moved_on in listedGamesOf.
constexpr int GAME_COLUMN_COUNT = 12;

// The inverse of statusText. An unknown text throws, so a row with a status this code does not
// know is never taken for an open invitation.
GameStatus statusFrom(const std::string& text)
{
    if (text == "invited")
        return GameStatus::INVITED;
    if (text == "playing")
        return GameStatus::PLAYING;
    if (text == "finished")
        return GameStatus::FINISHED;
    if (text == "declined")
        return GameStatus::DECLINED;
    throw store::DatabaseError("unknown game status");
}

// Needs a statement whose step() has just returned true and whose first twelve columns are the
// shared list.
GameRow gameFrom(const store::Statement& row)
{
    GameRow game;
    game.gameID = row.text(0);
    game.creatorID = row.text(1);
    game.invitedID = row.text(2);
    game.scoringData = row.text(3);
    game.rounds = int(row.integer(4));
    game.status = statusFrom(row.text(5));
    game.currentRound = int(row.integer(6));
    game.winner = row.optionalText(7);
    game.quitBy = row.optionalText(8);
    game.createdAt = row.integer(9);
    game.lastPlayedAt = row.integer(10);
    // NULL leaves finishedAt empty, so an unfinished game is not given a number that reads as a
    // time.
    if (!row.isNull(11))
        game.finishedAt = row.integer(11);
    return game;
}

// SQLite keeps 64-bit signed integers; a seed keeps its bits.
std::int64_t storedSeed(std::uint64_t seed) { return static_cast<std::int64_t>(seed); }
// Undoes storedSeed: the largest seed, 18446744073709551615, is stored as -1 and comes back
// unchanged.
std::uint64_t seedFrom(std::int64_t stored) { return static_cast<std::uint64_t>(stored); }

// round, seed, game_data, score_detail and scored_at from column `first` on.
RoundRow roundFrom(const store::Statement& row, int first)
{
    RoundRow found;
    found.round = int(row.integer(first));
    found.seed = seedFrom(row.integer(first + 1));
    found.gameData = row.text(first + 2);
    found.scoreDetail = row.optionalText(first + 3);
    if (!row.isNull(first + 4))
        found.scoredAt = row.integer(first + 4);
    return found;
}

// Binds NULL for an empty value. The index counts placeholders from 1, not from 0 as the column
// readers do.
void bindOptional(store::Statement& statement, int index, const std::optional<std::int64_t>& value)
{
    if (value)
        statement.bind(index, *value);
    else
        statement.bind(index, std::nullopt);
}

}

// These texts are what the status column holds. statusFrom must accept each of them, and the
// queries below spell 'declined', 'invited' and 'playing' out themselves.
std::string statusText(GameStatus status)
{
    switch (status) {
    case GameStatus::INVITED: return "invited";
    case GameStatus::PLAYING: return "playing";
    case GameStatus::FINISHED: return "finished";
    case GameStatus::DECLINED: return "declined";
    }
    // Reached only by a value outside the four enumerators. Without a default case, a compiler can
    // warn when a new enumerator is not handled.
    return "invited";
}

std::optional<GameRow> GameStore::findGame(const std::string& gameID)
{
    // A write about a game waits for any other writer of the same game (PostgreSQL; see lockRow).
    m_db.lockRow("games", "game_id", gameID);
    // Read after the lock, so inside a write the row shows what the previous writer of this game
    // left.
    std::vector<GameRow> found = readGames(
        m_db.query(std::string("SELECT ") + GAME_COLUMNS + " FROM games WHERE game_id = ?", gameID));
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// The game row goes in first, then the rows that refer to it by its id.
void GameStore::insertGame(const GameRow& game, const RoundRow& first)
{
    m_db.query("INSERT INTO games (game_id, creator_id, invited_id, scoring_data, rounds, status, current_round, "
               "created_at, last_played_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            game.gameID, game.creatorID, game.invitedID, game.scoringData, game.rounds, statusText(game.status),
            game.currentRound, game.createdAt, game.lastPlayedAt)
        .run();
    // Only the ids are given here; moved_on and last_turn_at start at whatever the table defines
    // for them.
    for (const std::string& player : { game.creatorID, game.invitedID })
        m_db.query("INSERT INTO game_players (game_id, player_id) VALUES (?, ?)", game.gameID, player).run();
    saveRound(game.gameID, first);
    // Fills winner, quit_by and finished_at, which the INSERT leaves out; the other columns are
    // written again with the same values.
    updateGame(game);
}

// The players, rules text, number of rounds and creation time stay as inserted. An id that matches
// no row changes nothing and raises no error here.
void GameStore::updateGame(const GameRow& game)
{
    auto statement = m_db.query("UPDATE games SET status = ?, current_round = ?, winner = ?, quit_by = ?, "
                                "last_played_at = ?, finished_at = ? WHERE game_id = ?",
        statusText(game.status), game.currentRound, game.winner, game.quitBy, game.lastPlayedAt);
    // The five values above fill placeholders 1 to 5, so finished_at is 6 and the id in the WHERE
    // clause is 7. A column added to the SET list shifts these numbers.
    bindOptional(statement, 6, game.finishedAt);
    statement.bind(7, game.gameID);
    statement.run();
}

// Takes no lock, unlike findGame and findTable.
std::optional<RoundRow> GameStore::findRound(const std::string& gameID, int round)
{
    auto row = m_db.query("SELECT round, seed, game_data, score_detail, scored_at FROM rounds "
                          "WHERE game_id = ? AND round = ?",
        gameID, round);
    if (!row.step())
        return std::nullopt;
    return roundFrom(row, 0);
}

std::optional<TableRow> GameStore::findTable(const std::string& gameID, int round)
{
    m_db.lockRow("games", "game_id", gameID);
    // The CASE picks the lower of the two round numbers: with current round 3, asking for 5 gives
    // 3 and asking for 2 gives 2. Left joins keep the game even when the round or an account has
    // no row. The placeholders are numbered because the round is used twice.
    auto row = m_db.query(std::string("SELECT ") + G_GAME_COLUMNS
            + ", r.round, r.seed, r.game_data, r.score_detail, r.scored_at, c.alias, i.alias "
              "FROM games g "
              "LEFT JOIN rounds r ON r.game_id = g.game_id "
              "AND r.round = CASE WHEN ?2 < g.current_round THEN ?2 ELSE g.current_round END "
              "LEFT JOIN accounts c ON c.player_id = g.creator_id "
              "LEFT JOIN accounts i ON i.player_id = g.invited_id "
              "WHERE g.game_id = ?1",
        gameID, round);
    if (!row.step())
        return std::nullopt;
    // Columns 12 to 16 belong to the round, so the creator's alias is at 17 and the invited
    // player's at 18.
    TableRow table { gameFrom(row), std::nullopt, row.text(GAME_COLUMN_COUNT + 5), row.text(GAME_COLUMN_COUNT + 6) };
    // A NULL r.round means the left join found no round, and roundFrom must not read the columns
    // that follow it.
    if (!row.isNull(GAME_COLUMN_COUNT))
        table.round = roundFrom(row, GAME_COLUMN_COUNT);
    return table;
}

bool GameStore::hasScoredRound(const std::string& gameID)
{
    return m_db.query("SELECT 1 FROM rounds WHERE game_id = ? AND scored_at IS NOT NULL LIMIT 1", gameID).step();
}

// Inserts the round, or overwrites the stored one with the same game and number. All fields are
// replaced, so an empty scoreDetail or scoredAt clears what was stored; pass the complete row.
void GameStore::saveRound(const std::string& gameID, const RoundRow& round)
{
    auto statement = m_db.query(
        "INSERT INTO rounds (game_id, round, seed, game_data, score_detail, scored_at) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (game_id, round) DO UPDATE SET seed = excluded.seed, game_data = excluded.game_data, "
        "score_detail = excluded.score_detail, scored_at = excluded.scored_at",
        gameID, round.round, storedSeed(round.seed), round.gameData, round.scoreDetail);
    bindOptional(statement, 6, round.scoredAt);
    statement.run();
}

// Touches only this player's mark, so the opponent still has the game waiting. Repeating the call
// changes nothing more.
void GameStore::setMovedOn(const std::string& gameID, const std::string& playerID)
{
    m_db.query("UPDATE game_players SET moved_on = 1 WHERE game_id = ? AND player_id = ?", gameID, playerID).run();
}

// randomOpponentsFor compares this time with its `since` to find people who played lately.
void GameStore::recordTurn(const std::string& gameID, const std::string& playerID, std::int64_t now)
{
    m_db.query("UPDATE game_players SET last_turn_at = ? WHERE game_id = ? AND player_id = ?", now, gameID, playerID)
        .run();
}

// The id matches on either side of the game, and game_id settles equal times so that the order is
// the same on each read.
std::vector<GameRow> GameStore::gamesOf(const std::string& playerID)
{
    return readGames(m_db.query(std::string("SELECT ") + GAME_COLUMNS
            + " FROM games WHERE (creator_id = ? OR invited_id = ?) AND status <> 'declined' "
              "ORDER BY last_played_at DESC, game_id",
        playerID, playerID));
}

// Starts from game_players because moved_on is kept per player. The rounds join is a left join, so
// a game without a row for its current round is still listed.
std::vector<ListedGame> GameStore::listedGamesOf(const std::string& playerID, bool waitingOnly)
{
    auto rows = m_db.query(std::string("SELECT ") + G_GAME_COLUMNS
            + ", p.moved_on, r.game_data FROM game_players p "
              "JOIN games g ON g.game_id = p.game_id "
              "LEFT JOIN rounds r ON r.game_id = g.game_id AND r.round = g.current_round "
              "WHERE p.player_id = ? AND g.status <> 'declined'"
            + (waitingOnly ? " AND p.moved_on = 0" : "") + " ORDER BY g.last_played_at DESC, g.game_id",
        playerID);
    std::vector<ListedGame> games;
    while (rows.step())
        games.push_back({ gameFrom(rows), rows.integer(GAME_COLUMN_COUNT) != 0, rows.text(GAME_COLUMN_COUNT + 1) });
    return games;
}

// Names come from accounts, so an opponent whose account row is gone is left out; the player is
// found even without opponents.
std::vector<PlayerAlias> GameStore::aliasesAround(const std::string& playerID)
{
    auto rows = m_db.query("SELECT a.player_id, a.alias, a.avatar FROM accounts a "
                           "WHERE a.player_id = ?1 OR a.player_id IN "
                           "(SELECT o.opponent_id FROM opponent_records o WHERE o.player_id = ?1 AND o.games > 0) "
                           "ORDER BY a.player_id",
        playerID);
    std::vector<PlayerAlias> players;
    while (rows.step())
        players.push_back({ rows.text(0), rows.text(1), rows.text(2) });
    return players;
}

// The subquery takes the other side of each open game: if the player created one with B, B is
// excluded. A person has one row per game, hence DISTINCT. A NULL last_turn_at fails the
// comparison, which leaves out those with no recorded turn.
std::vector<std::string> GameStore::randomOpponentsFor(const std::string& playerID, std::int64_t since)
{
    auto rows = m_db.query(
        "SELECT DISTINCT p.player_id FROM game_players p "
        "WHERE p.last_turn_at >= ? AND p.player_id <> ? AND p.player_id <> ? "
        "AND p.player_id NOT IN (SELECT CASE WHEN g.creator_id = ? THEN g.invited_id ELSE g.creator_id END "
        "  FROM games g WHERE (g.creator_id = ? OR g.invited_id = ?) AND g.status IN ('invited', 'playing')) "
        "ORDER BY p.player_id",
        since, playerID, store::COMPUTER_PLAYER_ID, playerID, playerID, playerID);
    std::vector<std::string> players;
    while (rows.step())
        players.push_back(rows.text(0));
    return players;
}

// Steps the statement to its end and gives an empty vector when it has no rows. The statement must
// select GAME_COLUMNS.
std::vector<GameRow> GameStore::readGames(store::Statement statement)
{
    std::vector<GameRow> games;
    while (statement.step())
        games.push_back(gameFrom(statement));
    return games;
}

}
