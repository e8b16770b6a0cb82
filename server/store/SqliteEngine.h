#pragma once
// SQLite: one connection to the database file, WAL journal, durable commits (synchronous FULL,
// or group commit through a WalSync), statements prepared once, writers queued in the process.

#include "server/store/Engine.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace store {

class WalSync;
class WriterQueue;

class SqliteEngine : public Engine {
public:
    // With `sync`, commits wait for the log on disk there (group commit) rather than in SQLite.
    SqliteEngine(const std::string& path, WriterQueue* writers, WalSync* sync);
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    EngineKind kind() const override { return EngineKind::SQLITE; }
    std::unique_ptr<Cursor> prepare(std::string_view sql) override;
    void execute(const std::string& sql) override;
    std::int64_t changes() const override;

    void begin() override;
    void commit() override;
    void rollback() override;

    int schemaVersion() override;
    void setSchemaVersion(int version) override;
    // Each schema step runs in its own BEGIN IMMEDIATE, which already keeps other processes out.
    void lockSchema() override { }
    void unlockSchema() override { }

    // A write made outside a transaction is acknowledged only once on disk too.
    void afterAutocommitWrite();

    // COMMIT and leave the writers' queue; the commit's number for waitUntilDurable.
    std::uint64_t commitWithoutWaiting();
    // Returns once the commit is on disk (at once without a group commit: FULL synced it).
    void waitUntilDurable(std::uint64_t commit);
    bool inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

private:
    void useWriteAheadLog();
    void leaveQueue();

    sqlite3* m_db { nullptr };
    WriterQueue* m_writers { nullptr };
    WalSync* m_sync { nullptr };
    bool m_inQueue { false };
};

}
