#pragma once
// What each database engine provides behind store::Database: cursors over prepared statements,
// transactions and the schema's version. Scripts never see this; they use Database.h.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace store {

// One prepared statement with its parameters and, once stepped, its rows. Cursors are kept
// by their connection and reused: release() makes one ready for its next use.
class Cursor {
public:
    virtual ~Cursor() = default;

    virtual void bindText(int index, std::string_view text) = 0;
    virtual void bindInteger(int index, std::int64_t value) = 0;
    virtual void bindNull(int index) = 0;

    virtual bool step() = 0;
    virtual bool isNull(int column) const = 0;
    virtual std::string text(int column) const = 0;
    virtual std::int64_t integer(int column) const = 0;

    // Ends any read the cursor holds open and forgets its parameters.
    virtual void release() = 0;

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }

private:
    bool m_busy { false };
};

enum class EngineKind { SQLITE, POSTGRESQL };

class Engine {
public:
    virtual ~Engine() = default;

    virtual EngineKind kind() const = 0;
    virtual std::unique_ptr<Cursor> prepare(std::string_view sql) = 0;
    // Fixed SQL without parameters; several statements allowed.
    virtual void execute(const std::string& sql) = 0;
    virtual std::int64_t changes() const = 0;

    // A write transaction, serialised against every other writer of the database.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // True inside a write transaction of an engine that serialises writers by locking rows, not
    // the whole database.
    virtual bool locksRows() const { return false; }

    // The schema's version, and a lock that lets one process at a time bring it up to date.
    virtual int schemaVersion() = 0;
    virtual void setSchemaVersion(int version) = 0;
    virtual void lockSchema() = 0;
    virtual void unlockSchema() = 0;

    // False once the connection is lost for good; the owner then opens a new one.
    virtual bool isUsable() const { return true; }
};

}
