#pragma once
// PostgreSQL through libpq: one connection, statements prepared once per connection. Write
// transactions are READ COMMITTED, serialised by the game's or account's row that each locks
// first; a deadlock, a serialisation failure or a key another writer inserted first (which the
// request, run again, then finds) is a RetryableError. A connection lost before the request's
// commit was sent (the server restarts) is a RetryableError too: the request runs again on a new
// connection, which waits a moment for a restarting server.

#include "server/store/Engine.h"

#include <libpq-fe.h>

#include <map>
#include <string>
#include <vector>

namespace store {

struct PostgresSql;

// One server reply, freed with it.
class PostgresResult {
public:
    explicit PostgresResult(PGresult* result = nullptr) : m_result(result) { }
    ~PostgresResult() { PQclear(m_result); }
    PostgresResult(const PostgresResult&) = delete;
    PostgresResult& operator=(const PostgresResult&) = delete;
    PostgresResult(PostgresResult&& other) noexcept : m_result(other.m_result) { other.m_result = nullptr; }
    PostgresResult& operator=(PostgresResult&& other) noexcept;

    PGresult* get() const { return m_result; }

private:
    PGresult* m_result { nullptr };
};

class PostgresEngine : public Engine {
public:
    explicit PostgresEngine(const std::string& connectionString);
    ~PostgresEngine() override;
    PostgresEngine(const PostgresEngine&) = delete;
    PostgresEngine& operator=(const PostgresEngine&) = delete;

    EngineKind kind() const override { return EngineKind::POSTGRESQL; }
    std::unique_ptr<Cursor> prepare(std::string_view sql) override;
    void execute(const std::string& sql) override;
    std::int64_t changes() const override { return m_changes; }

    void begin() override;
    void commit() override;
    void rollback() override;
    bool locksRows() const override { return m_inTransaction; }

    int schemaVersion() override;
    void setSchemaVersion(int version) override;
    void lockSchema() override;
    void unlockSchema() override;

    // Runs a translated statement with its parameters (nullptr for NULL); used by the cursors.
    PostgresResult run(const PostgresSql& sql, const std::string& kinds, const std::vector<const char*>& values);

private:
    void reconnectIfLost();
    PostgresResult checked(PGresult* result, const std::string& what);
    PostgresResult plain(const std::string& sql, const std::string& what);

    PGconn* m_connection { nullptr };
    bool m_inTransaction { false };
    bool m_committing { false };
    std::int64_t m_changes { 0 };
    // Prepared statement names on the current connection, by SQL and parameter kinds.
    std::map<std::string, std::string> m_prepared;
};

}
