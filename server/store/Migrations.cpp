#include "server/store/Migrations.h"

#include "server/store/Dialect.h"

#include <algorithm>

namespace store {

namespace {

// Accounts of every kind (players, guests, the computer), their sessions and devices, and the
// mail that account creation and password resets send.
const char* const ACCOUNTS_SCHEMA = R"sql(
CREATE TABLE accounts (
    player_id      TEXT PRIMARY KEY,
    kind           TEXT NOT NULL CHECK (kind IN ('account', 'guest', 'computer')),
    email          TEXT NOT NULL,
    email_key      TEXT NOT NULL UNIQUE,
    alias          TEXT NOT NULL,
    location       TEXT NOT NULL DEFAULT '',
    avatar         TEXT NOT NULL,
    password_hash  TEXT,
    confirmed      INTEGER NOT NULL DEFAULT 0,
    reset_password INTEGER NOT NULL DEFAULT 0,
    created_at     INTEGER NOT NULL
);

CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,
    player_id  TEXT NOT NULL REFERENCES accounts (player_id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL
);
CREATE INDEX sessions_by_player ON sessions (player_id);

CREATE TABLE devices (
    token       TEXT PRIMARY KEY,
    player_id   TEXT NOT NULL REFERENCES accounts (player_id) ON DELETE CASCADE,
    platform    INTEGER NOT NULL,
    device_type TEXT NOT NULL,
    app_id      TEXT NOT NULL,
    version     TEXT NOT NULL,
    updated_at  INTEGER NOT NULL
);
CREATE INDEX devices_by_player ON devices (player_id);

CREATE TABLE outbox (
    mail_id    INTEGER PRIMARY KEY,
    recipient  TEXT NOT NULL,
    subject    TEXT NOT NULL,
    body       TEXT NOT NULL,
    file_name  TEXT NOT NULL,
    created_at INTEGER NOT NULL
);

-- One row per reset asked for, known address or not (the hourly limit counts them); a row of a
-- known account holds the mailed password's hash until that password is used or replaced.
CREATE TABLE password_resets (
    reset_id      INTEGER PRIMARY KEY,
    email_key     TEXT NOT NULL,
    player_id     TEXT REFERENCES accounts (player_id) ON DELETE CASCADE,
    password_hash TEXT,
    created_at    INTEGER NOT NULL
);
CREATE INDEX password_resets_by_email ON password_resets (email_key, created_at);
CREATE INDEX password_resets_by_player ON password_resets (player_id);

CREATE TABLE confirm_tokens (
    token_hash TEXT PRIMARY KEY,
    player_id  TEXT NOT NULL REFERENCES accounts (player_id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    used_at    INTEGER
);

INSERT INTO accounts (player_id, kind, email, email_key, alias, location, avatar, password_hash,
                      confirmed, created_at)
VALUES ('computer', 'computer', 'computer', 'computer', 'Computer', '', '-2', NULL, 1, 0);
)sql";

// Games from invitation to winner: the game, its two players (with whether each moved on from the
// finished game and when each last played a turn) and each round's record as the server keeps it.
const char* const GAMES_SCHEMA = R"sql(
CREATE TABLE games (
    game_id        TEXT PRIMARY KEY,
    creator_id     TEXT NOT NULL REFERENCES accounts (player_id),
    invited_id     TEXT NOT NULL REFERENCES accounts (player_id),
    scoring_data   TEXT NOT NULL,
    rounds         INTEGER NOT NULL,
    status         TEXT NOT NULL CHECK (status IN ('invited', 'playing', 'finished', 'declined')),
    current_round  INTEGER NOT NULL DEFAULT 1,
    winner         TEXT,
    quit_by        TEXT,
    created_at     INTEGER NOT NULL,
    last_played_at INTEGER NOT NULL,
    finished_at    INTEGER
);

CREATE TABLE game_players (
    game_id      TEXT NOT NULL REFERENCES games (game_id) ON DELETE CASCADE,
    player_id    TEXT NOT NULL REFERENCES accounts (player_id),
    moved_on     INTEGER NOT NULL DEFAULT 0,
    last_turn_at INTEGER,
    PRIMARY KEY (game_id, player_id)
);
CREATE INDEX game_players_by_player ON game_players (player_id, last_turn_at);

-- The record of each round as last stored: the whole hands, dealt cards and card orders included.
CREATE TABLE rounds (
    game_id      TEXT NOT NULL REFERENCES games (game_id) ON DELETE CASCADE,
    round        INTEGER NOT NULL,
    seed         INTEGER NOT NULL,
    game_data    TEXT NOT NULL,
    score_detail TEXT,
    scored_at    INTEGER,
    PRIMARY KEY (game_id, round)
);
)sql";

// Chat messages under the sender's own message ids; read_at stays empty until the recipient reads
// the conversation. sequence orders messages sent within one second.
const char* const CHAT_SCHEMA = R"sql(
CREATE TABLE chat_messages (
    sequence   INTEGER PRIMARY KEY,
    message_id TEXT NOT NULL UNIQUE,
    from_id    TEXT NOT NULL REFERENCES accounts (player_id),
    to_id      TEXT NOT NULL REFERENCES accounts (player_id),
    message    TEXT NOT NULL,
    sent_at    INTEGER NOT NULL,
    read_at    INTEGER
);
CREATE INDEX chat_messages_by_pair ON chat_messages (from_id, to_id);
CREATE INDEX chat_messages_by_recipient ON chat_messages (to_id, read_at);

-- Records, opponents and the weekly boards look games up by player and by finishing time.
CREATE INDEX records_games_by_creator ON games (creator_id, status);
CREATE INDEX records_games_by_invited ON games (invited_id, status);
CREATE INDEX records_games_by_finish ON games (finished_at);
CREATE INDEX records_rounds_by_scoring ON rounds (scored_at);
)sql";

// Sessions end after disuse, failed logins are counted for the throttle, and a device token
// keeps the hash of the secret its device registered it with.
const char* const ACCOUNT_LIMITS_SCHEMA = R"sql(
ALTER TABLE sessions ADD COLUMN last_used_at INTEGER NOT NULL DEFAULT 0;
UPDATE sessions SET last_used_at = created_at;
CREATE INDEX sessions_by_last_use ON sessions (last_used_at);

CREATE TABLE login_failures (
    attempt_id TEXT NOT NULL,
    subject    TEXT NOT NULL,
    failed_at  INTEGER NOT NULL
);
CREATE INDEX login_failures_by_subject ON login_failures (subject, failed_at);
CREATE INDEX login_failures_by_time ON login_failures (failed_at);
CREATE INDEX login_failures_by_attempt ON login_failures (attempt_id);

ALTER TABLE devices ADD COLUMN secret_hash TEXT;
)sql";

// Delivery of the outbox to a mail relay: when each mail was handed on, the tries so far, when to try
// again, which sender holds it until when, and the secret to strike from the record once it is sent.
const char* const OUTBOX_DELIVERY_SCHEMA = R"sql(
ALTER TABLE outbox ADD COLUMN secret TEXT;
ALTER TABLE outbox ADD COLUMN sent_at INTEGER;
ALTER TABLE outbox ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0;
ALTER TABLE outbox ADD COLUMN next_attempt_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE outbox ADD COLUMN claimed_until INTEGER;
ALTER TABLE outbox ADD COLUMN last_error TEXT;
CREATE INDEX outbox_waiting ON outbox (sent_at, next_attempt_at);
)sql";

// Records and boards kept up to date as rounds are scored and games finish, so that reading them
// costs what they show rather than all history. A game counts once it is finished with a winner,
// unless it was given up before any of its rounds was scored. The rank keys are won * 2^40 / played
// and points * 2^32 / rounds in whole numbers: they order as the fractions do. Weeks start on
// Monday 00:00 UTC (Unix time 345600 was one). The fill from the games already played reads their
// stored JSON.
std::string standingsSchema(EngineKind engine)
{
    return std::string(R"sql(
CREATE TABLE player_records (
    player_id TEXT PRIMARY KEY,
    won       INTEGER NOT NULL,
    loss      INTEGER NOT NULL,
    tie       INTEGER NOT NULL,
    played    INTEGER NOT NULL,
    rate_key  INTEGER NOT NULL
);
CREATE INDEX player_records_board ON player_records (rate_key, won) WHERE played >= 5;

-- Both directions of every pair that has had a game other than a declined invitation: how many
-- such games, the latest time one was played, and the player's record and points against the other.
CREATE TABLE opponent_records (
    player_id   TEXT NOT NULL,
    opponent_id TEXT NOT NULL,
    games       INTEGER NOT NULL,
    latest_at   INTEGER NOT NULL,
    won         INTEGER NOT NULL,
    loss        INTEGER NOT NULL,
    tie         INTEGER NOT NULL,
    points      INTEGER NOT NULL,
    PRIMARY KEY (player_id, opponent_id)
);
CREATE INDEX opponent_records_by_latest ON opponent_records (player_id, latest_at);

CREATE TABLE weekly_records (
    week_start INTEGER NOT NULL,
    pineapple  INTEGER NOT NULL,
    jokers     INTEGER NOT NULL,
    player_id  TEXT NOT NULL,
    won        INTEGER NOT NULL,
    loss       INTEGER NOT NULL,
    tie        INTEGER NOT NULL,
    played     INTEGER NOT NULL,
    rate_key   INTEGER NOT NULL,
    PRIMARY KEY (week_start, pineapple, jokers, player_id)
);
CREATE INDEX weekly_records_board ON weekly_records (week_start, pineapple, jokers, rate_key, won);

CREATE TABLE weekly_points (
    week_start INTEGER NOT NULL,
    pineapple  INTEGER NOT NULL,
    jokers     INTEGER NOT NULL,
    player_id  TEXT NOT NULL,
    rounds     INTEGER NOT NULL,
    points     INTEGER NOT NULL,
    rate_key   INTEGER NOT NULL,
    PRIMARY KEY (week_start, pineapple, jokers, player_id)
);
CREATE INDEX weekly_points_board ON weekly_points (week_start, pineapple, jokers, rate_key, rounds) WHERE rounds >= 10;

-- The waiting games of a player, the players active lately and the sessions made lately.
CREATE INDEX game_players_waiting ON game_players (player_id, moved_on);
CREATE INDEX game_players_by_turn ON game_players (last_turn_at);
CREATE INDEX sessions_by_creation ON sessions (created_at);

CREATE TEMP TABLE switches AS
SELECT g.game_id,
       )sql")
        + json::switchOn(engine, "g.scoring_data", "m_pineapple")
        + R"sql( AS pineapple,
       )sql"
        + json::switchOn(engine, "g.scoring_data", "m_jokers")
        + R"sql( AS jokers
FROM games g;

CREATE TEMP TABLE counted_sides AS
SELECT s.player_id, s.opponent_id,
       CASE WHEN s.winner = s.player_id THEN 1 ELSE 0 END AS won,
       CASE WHEN s.winner <> s.player_id AND s.winner <> 'TIE' THEN 1 ELSE 0 END AS loss,
       CASE WHEN s.winner = 'TIE' THEN 1 ELSE 0 END AS tie,
       (s.finished_at - 345600) / 604800 * 604800 + 345600 AS week_start, w.pineapple, w.jokers
FROM (SELECT g.game_id, g.creator_id AS player_id, g.invited_id AS opponent_id, g.winner, g.finished_at, g.quit_by
      FROM games g WHERE g.status = 'finished' AND g.winner IS NOT NULL
      UNION ALL
      SELECT g.game_id, g.invited_id, g.creator_id, g.winner, g.finished_at, g.quit_by
      FROM games g WHERE g.status = 'finished' AND g.winner IS NOT NULL) s
JOIN switches w ON w.game_id = s.game_id
WHERE s.quit_by IS NULL
   OR EXISTS (SELECT 1 FROM rounds r WHERE r.game_id = s.game_id AND r.scored_at IS NOT NULL);

CREATE INDEX counted_sides_by_pair ON counted_sides (player_id, opponent_id);

INSERT INTO player_records (player_id, won, loss, tie, played, rate_key)
SELECT player_id, SUM(won), SUM(loss), SUM(tie), COUNT(*), SUM(won) * 1099511627776 / COUNT(*)
FROM counted_sides GROUP BY player_id;

INSERT INTO weekly_records (week_start, pineapple, jokers, player_id, won, loss, tie, played, rate_key)
SELECT week_start, pineapple, jokers, player_id, SUM(won), SUM(loss), SUM(tie), COUNT(*),
       SUM(won) * 1099511627776 / COUNT(*)
FROM counted_sides GROUP BY week_start, pineapple, jokers, player_id;

INSERT INTO opponent_records (player_id, opponent_id, games, latest_at, won, loss, tie, points)
SELECT p.player_id, p.opponent_id, COUNT(*), MAX(p.last_played_at), 0, 0, 0, 0
FROM (SELECT creator_id AS player_id, invited_id AS opponent_id, last_played_at FROM games WHERE status <> 'declined'
      UNION ALL
      SELECT invited_id, creator_id, last_played_at FROM games WHERE status <> 'declined') p
GROUP BY p.player_id, p.opponent_id;

UPDATE opponent_records SET
    won = (SELECT COALESCE(SUM(c.won), 0) FROM counted_sides c
           WHERE c.player_id = opponent_records.player_id AND c.opponent_id = opponent_records.opponent_id),
    loss = (SELECT COALESCE(SUM(c.loss), 0) FROM counted_sides c
            WHERE c.player_id = opponent_records.player_id AND c.opponent_id = opponent_records.opponent_id),
    tie = (SELECT COALESCE(SUM(c.tie), 0) FROM counted_sides c
           WHERE c.player_id = opponent_records.player_id AND c.opponent_id = opponent_records.opponent_id);

CREATE TEMP TABLE round_points AS
SELECT r.game_id, r.scored_at, s.key AS player_id,
       CASE WHEN g.creator_id = s.key THEN g.invited_id ELSE g.creator_id END AS opponent_id,
       )sql"
        + json::memberNumber(engine, "s", "roundFinal")
        + R"sql( AS points
FROM rounds r JOIN games g ON g.game_id = r.game_id,
     )sql"
        + json::members(engine, "r.score_detail", "s")
        + R"sql(
WHERE r.score_detail IS NOT NULL AND )sql"
        + json::memberIsObject(engine, "s")
        + R"sql(;
CREATE INDEX round_points_by_pair ON round_points (player_id, opponent_id);

UPDATE opponent_records SET points = (SELECT COALESCE(SUM(p.points), 0) FROM round_points p
    WHERE p.player_id = opponent_records.player_id AND p.opponent_id = opponent_records.opponent_id);

INSERT INTO weekly_points (week_start, pineapple, jokers, player_id, rounds, points, rate_key)
SELECT (p.scored_at - 345600) / 604800 * 604800 + 345600, w.pineapple, w.jokers, p.player_id, COUNT(*),
       SUM(p.points), SUM(p.points) * 4294967296 / COUNT(*)
FROM round_points p JOIN games g ON g.game_id = p.game_id JOIN switches w ON w.game_id = p.game_id
WHERE p.scored_at IS NOT NULL AND p.points IS NOT NULL AND p.player_id IN (g.creator_id, g.invited_id)
GROUP BY 1, 2, 3, 4;

DROP TABLE round_points;
DROP TABLE counted_sides;
DROP TABLE switches;
)sql";
}

// The boards rank ties by alias: each totals row keeps its player's alias (aliases never change), so
// that one index gives a board's whole order and reading it stops at its hundredth row, however many
// players tie there.
const char* const BOARD_ORDER_SCHEMA = R"sql(
ALTER TABLE player_records ADD COLUMN alias TEXT NOT NULL DEFAULT '';
ALTER TABLE weekly_records ADD COLUMN alias TEXT NOT NULL DEFAULT '';
ALTER TABLE weekly_points ADD COLUMN alias TEXT NOT NULL DEFAULT '';
UPDATE player_records SET alias = COALESCE((SELECT a.alias FROM accounts a WHERE a.player_id = player_records.player_id), '');
UPDATE weekly_records SET alias = COALESCE((SELECT a.alias FROM accounts a WHERE a.player_id = weekly_records.player_id), '');
UPDATE weekly_points SET alias = COALESCE((SELECT a.alias FROM accounts a WHERE a.player_id = weekly_points.player_id), '');
DROP INDEX player_records_board;
DROP INDEX weekly_records_board;
DROP INDEX weekly_points_board;
CREATE INDEX player_records_board ON player_records (rate_key DESC, won DESC, alias COLLATE NOCASE, player_id)
    WHERE played >= 5;
CREATE INDEX weekly_records_board ON weekly_records
    (week_start, pineapple, jokers, rate_key DESC, won DESC, alias COLLATE NOCASE, player_id);
CREATE INDEX weekly_points_board ON weekly_points
    (week_start, pineapple, jokers, rate_key DESC, rounds DESC, alias COLLATE NOCASE, player_id) WHERE rounds >= 10;
)sql";

}

const std::vector<Migration>& migrations()
{
    static const std::vector<Migration> steps {
        { 1, ACCOUNTS_SCHEMA },
        { 2, GAMES_SCHEMA },
        { 3, CHAT_SCHEMA },
        { 4, ACCOUNT_LIMITS_SCHEMA },
        { 5, OUTBOX_DELIVERY_SCHEMA },
        { 6, standingsSchema(EngineKind::SQLITE), standingsSchema(EngineKind::POSTGRESQL) },
        { 7, BOARD_ORDER_SCHEMA },
    };
    return steps;
}

namespace {

// Holds the schema lock for the span of the steps, so instances starting together take turns.
class SchemaLock {
public:
    explicit SchemaLock(Engine& engine) : m_engine(engine) { m_engine.lockSchema(); }
    ~SchemaLock()
    {
        try {
            m_engine.unlockSchema();
        } catch (const DatabaseError&) {
            // A lock held by a lost connection ends with it.
        }
    }
    SchemaLock(const SchemaLock&) = delete;
    SchemaLock& operator=(const SchemaLock&) = delete;

private:
    Engine& m_engine;
};

}

void migrate(Database& db, const std::vector<Migration>& steps)
{
    SchemaLock lock(db.engine());
    const int latest = steps.empty() ? 0 : steps.back().number;
    for (;;) {
        // Read inside the step's transaction: another process may have gone ahead meanwhile.
        Transaction transaction(db);
        const int version = db.engine().schemaVersion();
        if (version > latest)
            throw DatabaseError("the database was made by a newer server (schema version " + std::to_string(version) + ")");
        auto next = std::find_if(steps.begin(), steps.end(), [&](const Migration& step) { return step.number > version; });
        if (next == steps.end())
            return;
        if (next->number != version + 1)
            throw DatabaseError("schema step " + std::to_string(version + 1) + " is missing");
        db.execute(db.kind() == EngineKind::POSTGRESQL && !next->postgresSql.empty() ? next->postgresSql : next->sql);
        db.engine().setSchemaVersion(next->number);
        transaction.commit();
    }
}

}
