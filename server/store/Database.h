#pragma once
// One SQLite connection with the server's settings, prepared statements and write transactions.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace store {

// Any SQLite failure; the request that meets one is answered with a generic error and rolled back.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A prepared statement. Parameters are bound by position (1-based), never spliced into SQL.
// A statement stepped but not run to its end keeps a read open until it is destroyed, which
// blocks a COMMIT on the same connection: keep statements in a narrow scope.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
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
    sqlite3* m_db { nullptr };
    sqlite3_stmt* m_statement { nullptr };
};

// One connection: WAL journal, foreign keys enforced, a busy timeout. Use it from one thread only.
class Database {
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A statement with its parameters bound: db.query("SELECT ... WHERE a = ?", a).
    template <typename... Args>
    Statement query(std::string_view sql, const Args&... args)
    {
        Statement statement(m_db, sql);
        statement.bindAll(args...);
        return statement;
    }

    // Runs fixed SQL that takes no parameters (schema, pragmas); several statements allowed.
    void execute(const std::string& sql);

    // Rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t changes() const;

private:
    sqlite3* m_db { nullptr };
};

// BEGIN IMMEDIATE on construction, so a request that writes takes the write lock before it reads.
// Rolls back unless commit() was called; one per request, never nested.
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

}
