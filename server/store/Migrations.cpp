#include "server/store/Migrations.h"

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

}

const std::vector<Migration>& migrations()
{
    static const std::vector<Migration> steps {
        { 1, ACCOUNTS_SCHEMA },
        { 2, GAMES_SCHEMA },
        { 3, CHAT_SCHEMA },
        { 4, ACCOUNT_LIMITS_SCHEMA },
        { 5, OUTBOX_DELIVERY_SCHEMA },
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
        db.execute(next->sql);
        db.engine().setSchemaVersion(next->number);
        transaction.commit();
    }
}

}
