#pragma once
// One connection to the server's database, on either engine: a SQLite file ("FILE" or
// "sqlite:FILE") or a PostgreSQL database ("postgresql://..." as libpq reads it). The same SQL
// serves both; Dialect.h says what is translated for PostgreSQL.

#include "server/store/Engine.h"
#include "server/store/WriterQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace store {

class SqliteEngine;
class WalSync;

// Any database failure; the request that meets one is answered with a generic error and rolled back.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another writer won a race (a serialisation failure or a deadlock): the whole request's
// transaction may be run again; see Retry.h.
class RetryableError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A prepared statement. Parameters are bound by position (1-based), never spliced into SQL.
// Ending the statement (leaving its scope) ends any read it holds open, stepped to its end or not.
class Statement {
public:
    explicit Statement(Cursor& cached);
    explicit Statement(std::unique_ptr<Cursor> owned);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;

    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, std::int64_t(value)); }
    Statement& bind(int index, bool value) { return bind(index, std::int64_t(value ? 1 : 0)); }
    Statement& bind(int index, std::nullopt_t);
    Statement& bind(int index, const std::optional<std::string>& text);

    // Binds every argument in order, from parameter 1.
    template <typename... Args>
    Statement& bindAll(const Args&... args)
    {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // Advances to the next row; false once there is none.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    bool isNull(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;
    std::int64_t integer(int column) const;

private:
    Cursor* m_cursor { nullptr };
    std::unique_ptr<Cursor> m_owned;
};

// One connection. SQLite: WAL journal, durable commits, foreign keys enforced, a busy timeout
// for other processes. Use it from one thread only. Statements are prepared once per
// connection and kept for its life.
class Database {
public:
    // `writers` is the queue this process's writers of the same database share, if any, and
    // `sync` their group commit (SQLite).
    explicit Database(const std::string& location, WriterQueue* writers = nullptr, WalSync* sync = nullptr);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A statement with its parameters bound: db.query("SELECT ... WHERE a = ?", a).
    template <typename... Args>
    Statement query(std::string_view sql, const Args&... args)
    {
        Statement statement = prepare(sql);
        statement.bindAll(args...);
        return statement;
    }
    Statement prepare(std::string_view sql);

    // Runs fixed SQL that takes no parameters (schema, settings); several statements allowed.
    void execute(const std::string& sql);

    // Runs `write` in a write transaction and returns once it is committed and durable; what
    // `write` throws comes out here, with nothing of it written. `write` must use the connection
    // it is given, not this one: on SQLite, writes that queue while another batch runs are run
    // together by one of their threads, each in a savepoint of one transaction, so they share one
    // turn of the writers' queue and one commit. Keep such writes short: reads and decisions
    // belong before the call. Never call it inside a Transaction, nor from within a write.
    void write(const std::function<void(Database&)>& write);

    // Rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t changes() const;

    // Inside a write transaction: waits until no other writer holds the row whose `column` is
    // `key`, and keeps it until the end of the transaction. A write that reads a game or an account
    // and changes it locks that row first. SQLite's write transaction already keeps every other
    // writer out, so there (and outside a transaction) this does nothing. `table` and `column`
    // are names from the code, never outside input.
    void lockRow(std::string_view table, std::string_view column, const std::string& key);
    // The same for what has no row of its own to lock (a count of attempts, say): writers that
    // lock the same name are serialised (PostgreSQL's transaction advisory lock).
    void lockName(const std::string& name);

    EngineKind kind() const { return m_engine->kind(); }
    bool isUsable() const { return m_engine->isUsable(); }
    Engine& engine() { return *m_engine; }

private:
    // Looks SQL up by its view, without copying it into a string first.
    struct SqlHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view sql) const { return std::hash<std::string_view> {}(sql); }
    };

    void runBatch(SqliteEngine& engine, const std::vector<WriterQueue::Batched*>& batch);

    std::unique_ptr<Engine> m_engine;
    WriterQueue* m_writers { nullptr };
    std::unordered_map<std::string, std::unique_ptr<Cursor>, SqlHash, std::equal_to<>> m_cursors;
};

// Opens a write transaction on construction. SQLite: BEGIN IMMEDIATE, so a request that writes is
// serialised against every other writer before it reads. PostgreSQL: READ COMMITTED, serialised
// by the rows the request locks first (Database::lockRow). Rolls back unless commit() was called; one per request,
// never nested.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    bool m_open { true };
};

// True when `location` names a PostgreSQL database rather than a SQLite file.
bool isPostgresLocation(std::string_view location);

// The file of a SQLite location ("FILE" or "sqlite:FILE").
std::string_view sqlitePath(std::string_view location);

// The location as it may be shown or logged: a PostgreSQL password replaced by "***".
std::string printableLocation(std::string_view location);

}
