/*
 * Runs SQL on one SQLite connection and throws DatabaseError when preparing, binding, stepping or
 * executing fails. A write transaction first takes a place in the process's WriterQueue, then the
 * file's write lock, and gives the place up after COMMIT or on rollback. With a WalSync, the
 * commit's number is drawn while the place is still held and the wait for the disk comes after it
 * is handed on, so the next writer works during the sync. Cursors hold statements of this
 * connection and must be destroyed before the engine, because sqlite3_close refuses while a
 * statement is open.
 */
#include "server/store/SqliteEngine.h"

#include "server/store/Database.h"
#include "server/store/DatabaseFile.h"
#include "server/store/WalSync.h"
#include "server/store/WriterQueue.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace store {

namespace {

// Only for other processes: writers of this process wait in the WriterQueue.
constexpr int BUSY_TIMEOUT_MS = 10000;
// The retries sleep 5 ms each and stop once attempt * 5 reaches 10000, so after 2000 sleeps the
// next failure is thrown.
constexpr int JOURNAL_RETRY_MS = 5;

// The text belongs to the connection's latest failed call, so no other call on it may come in
// between.
[[noreturn]] void fail(sqlite3* db, const std::string& what)
{
    throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Memory statistics serialise every allocation of every connection through one mutex; they
// must be off before the first connection opens.
void configureLibrary()
{
    // Engines may be constructed on several threads, and sqlite3_config is not thread-safe: one
    // thread makes the call while the others wait.
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

// One prepared statement, finalised with its cursor. The engine pointer is set only when a WalSync
// exists; null means step() has no disk wait to make.
class SqliteCursor : public Cursor {
public:
    SqliteCursor(sqlite3* db, std::string_view sql, SqliteEngine* engine = nullptr)
        : m_db(db)
        , m_engine(engine)
    {
        if (sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK)
            fail(db, "prepare");
    }
    ~SqliteCursor() override { sqlite3_finalize(m_statement); }
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;

    void bindText(int index, std::string_view text) override
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view may end before step().
        check(sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT));
    }
    void bindInteger(int index, std::int64_t value) override { check(sqlite3_bind_int64(m_statement, index, value)); }
    void bindNull(int index) override { check(sqlite3_bind_null(m_statement, index)); }

    bool step() override
    {
        int status = sqlite3_step(m_statement);
        if (status == SQLITE_ROW)
            return true;
        if (status == SQLITE_DONE) {
            // Autocommit is on here only if the statement committed by itself. An INSERT after
            // BEGIN sees it off and leaves the wait to commit().
            if (m_engine && sqlite3_get_autocommit(m_db) && !sqlite3_stmt_readonly(m_statement))
                m_engine->afterAutocommitWrite();
            return false;
        }
        fail(m_db, "step");
    }

    bool isNull(int column) const override { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

    std::string text(int column) const override
    {
        // The text is fetched before its length, since the fetch may convert the value and change
        // its byte count. NULL comes back as an empty string; isNull() tells the two apart.
        auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        if (!data)
            return {};
        return std::string(data, size_t(sqlite3_column_bytes(m_statement, column)));
    }

    std::int64_t integer(int column) const override { return sqlite3_column_int64(m_statement, column); }

    void release() override
    {
        // Reset ends an unfinished read and allows binding again, but keeps the old values, which
        // are therefore cleared separately.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

private:
    void check(int status)
    {
        if (status != SQLITE_OK)
            fail(m_db, "bind");
    }

    sqlite3* m_db { nullptr };
    SqliteEngine* m_engine { nullptr };
    sqlite3_stmt* m_statement { nullptr };
};

}

SqliteEngine::SqliteEngine(const std::string& path, WriterQueue* writers, WalSync* sync)
    : m_writers(writers)
    , m_sync(sync)
{
    configureLibrary();
    prepareDatabaseFile(path);
    // NOMUTEX leaves the connection without a lock of its own, so one thread at a time may use an
    // engine.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // A failed open may still leave a handle to close, and the message is copied first because
        // the handle owns it.
        std::string message = "open " + path + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close(m_db);
        throw DatabaseError(message);
    }
    sqlite3_busy_timeout(m_db, BUSY_TIMEOUT_MS);
    sqlite3_extended_result_codes(m_db, 1);
    try {
        // SQLite may fall back to read-only on a write-protected file; this reports it at opening
        // instead of at the first write.
        if (sqlite3_db_readonly(m_db, "main") == 1)
            throw DatabaseError("cannot write the database file " + path + ": it opened read-only");
        useWriteAheadLog();
        // A commit is on disk before it is acknowledged, so it survives a power cut: FULL syncs in
        // each commit; with a WalSync the committers share one sync after their commits.
        execute(m_sync ? "PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;" : "PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;");
    } catch (...) {
        // The destructor does not run for a constructor that throws.
        sqlite3_close(m_db);
        throw;
    }
}

// Switching a new file to WAL takes a lock that does not wait in the busy handler, so processes
// opening the same new file at once wait here instead.
void SqliteEngine::useWriteAheadLog()
{
    for (int attempt = 0;; ++attempt) {
        try {
            execute("PRAGMA journal_mode = WAL");
            return;
        } catch (const DatabaseError&) {
            // Extended codes are on, so the low byte holds the primary code: 261
            // (SQLITE_BUSY_RECOVERY) & 0xFF is 5, SQLITE_BUSY.
            const int code = sqlite3_errcode(m_db) & 0xFF;
            if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || attempt * JOURNAL_RETRY_MS >= BUSY_TIMEOUT_MS)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(JOURNAL_RETRY_MS));
    }
}

SqliteEngine::~SqliteEngine()
{
    leaveQueue();
    sqlite3_close(m_db);
}

std::unique_ptr<Cursor> SqliteEngine::prepare(std::string_view sql)
{
    return std::make_unique<SqliteCursor>(m_db, sql, m_sync ? this : nullptr);
}

void SqliteEngine::execute(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        throw DatabaseError("execute: " + message);
    }
}

std::int64_t SqliteEngine::changes() const
{
    return sqlite3_changes64(m_db);
}

// The queue comes first, so writers of this process do not compete for SQLite's lock. A second
// begin() before commit or rollback would wait for its own place for ever.
void SqliteEngine::begin()
{
    if (m_writers) {
        m_writers->enter();
        m_inQueue = true;
    }
    try {
        execute("BEGIN IMMEDIATE");
    } catch (...) {
        leaveQueue();
        throw;
    }
}

void SqliteEngine::commit()
{
    waitUntilDurable(commitWithoutWaiting());
}

std::uint64_t SqliteEngine::commitWithoutWaiting()
{
    execute("COMMIT");
    // Numbered before the place is handed on, so numbers follow commit order: a sync that covers
    // commit 8 also covers 7. If COMMIT throws, the place stays held until rollback().
    const std::uint64_t commit = m_sync ? m_sync->committed() : 0;
    leaveQueue();
    return commit;
}

void SqliteEngine::waitUntilDurable(std::uint64_t commit)
{
    if (m_sync)
        m_sync->waitUntilDurable(commit);
}

void SqliteEngine::afterAutocommitWrite()
{
    // m_sync is set here, because prepare() passes the engine to a cursor only when it is.
    m_sync->waitUntilDurable(m_sync->committed());
}

void SqliteEngine::rollback()
{
    // The queue is left even when SQLite already rolled back on its own.
    struct Leave {
        SqliteEngine& engine;
        ~Leave() { engine.leaveQueue(); }
    } leave { *this };
    // Autocommit is back on if SQLite ended the transaction itself, and ROLLBACK would then fail.
    if (sqlite3_get_autocommit(m_db) == 0)
        execute("ROLLBACK");
}

void SqliteEngine::leaveQueue()
{
    // The flag makes repeated calls harmless; a second leave() would give away a place another
    // writer holds.
    if (!m_inQueue)
        return;
    m_inQueue = false;
    m_writers->leave();
}

int SqliteEngine::schemaVersion()
{
    SqliteCursor statement(m_db, "PRAGMA user_version");
    return statement.step() ? int(statement.integer(0)) : 0;
}

void SqliteEngine::setSchemaVersion(int version)
{
    execute("PRAGMA user_version = " + std::to_string(version));
}

}
