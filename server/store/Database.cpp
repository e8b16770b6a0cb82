#include "server/store/Database.h"

#include "server/store/PostgresEngine.h"
#include "server/store/SqliteEngine.h"

namespace store {

namespace {

// Statements built from data rather than fixed text would grow the cache without end.
constexpr std::size_t MAX_CACHED_STATEMENTS = 512;

constexpr std::string_view SQLITE_PREFIX = "sqlite:";

std::unique_ptr<Engine> openEngine(const std::string& location, WriterQueue* writers, WalSync* sync)
{
    if (isPostgresLocation(location))
        return std::make_unique<PostgresEngine>(location);
    return std::make_unique<SqliteEngine>(std::string(sqlitePath(location)), writers, sync);
}

}

std::string_view sqlitePath(std::string_view location)
{
    if (location.starts_with(SQLITE_PREFIX))
        location.remove_prefix(SQLITE_PREFIX.size());
    return location;
}

bool isPostgresLocation(std::string_view location)
{
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::string printableLocation(std::string_view location)
{
    std::string shown(location);
    if (!isPostgresLocation(location))
        return shown;
    // postgresql://user:password@host/...
    const std::size_t start = shown.find("://") + 3;
    const std::size_t at = shown.find('@', start);
    const std::size_t colon = shown.find(':', start);
    if (at != std::string::npos && colon < at)
        shown.replace(colon + 1, at - colon - 1, "***");
    // ...?password=secret&...
    for (std::size_t key = shown.find("password="); key != std::string::npos; key = shown.find("password=", key + 1)) {
        const std::size_t value = key + 9;
        const std::size_t end = std::min(shown.find('&', value), shown.size());
        shown.replace(value, end - value, "***");
    }
    return shown;
}

Statement::Statement(Cursor& cached)
    : m_cursor(&cached)
{
    m_cursor->setBusy(true);
}

Statement::Statement(std::unique_ptr<Cursor> owned)
    : m_cursor(owned.get())
    , m_owned(std::move(owned))
{
}

Statement::~Statement()
{
    if (!m_cursor)
        return;
    m_cursor->release();
    m_cursor->setBusy(false);
}

Statement::Statement(Statement&& other) noexcept
    : m_cursor(other.m_cursor)
    , m_owned(std::move(other.m_owned))
{
    other.m_cursor = nullptr;
}

Statement& Statement::bind(int index, std::string_view text)
{
    m_cursor->bindText(index, text);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value)
{
    m_cursor->bindInteger(index, value);
    return *this;
}

Statement& Statement::bind(int index, std::nullopt_t)
{
    m_cursor->bindNull(index);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text)
{
    return text ? bind(index, *text) : bind(index, std::nullopt);
}

bool Statement::step()
{
    return m_cursor->step();
}

void Statement::run()
{
    while (step()) { }
}

bool Statement::isNull(int column) const
{
    return m_cursor->isNull(column);
}

std::string Statement::text(int column) const
{
    return m_cursor->text(column);
}

std::optional<std::string> Statement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::int64_t Statement::integer(int column) const
{
    return m_cursor->integer(column);
}

Database::Database(const std::string& location, WriterQueue* writers, WalSync* sync)
    : m_engine(openEngine(location, writers, sync))
    , m_writers(writers)
{
}

Database::~Database()
{
    // Cursors belong to the engine's connection and end before it.
    m_cursors.clear();
}

Statement Database::prepare(std::string_view sql)
{
    auto found = m_cursors.find(sql);
    if (found != m_cursors.end()) {
        if (!found->second->isBusy())
            return Statement(*found->second);
        // The same SQL already open further up the stack gets a cursor of its own.
        return Statement(m_engine->prepare(sql));
    }
    auto cursor = m_engine->prepare(sql);
    if (m_cursors.size() >= MAX_CACHED_STATEMENTS)
        return Statement(std::move(cursor));
    auto& kept = m_cursors[std::string(sql)];
    kept = std::move(cursor);
    return Statement(*kept);
}

void Database::execute(const std::string& sql)
{
    m_engine->execute(sql);
}

void Database::write(const std::function<void(Database&)>& write)
{
    auto* sqlite = dynamic_cast<SqliteEngine*>(m_engine.get());
    if (!sqlite || !m_writers) {
        Transaction transaction(*this);
        write(*this);
        transaction.commit();
        return;
    }
    WriterQueue::Batched mine;
    mine.write = write;
    m_writers->runBatched(mine, [&](const std::vector<WriterQueue::Batched*>& batch) { runBatch(*sqlite, batch); });
    if (mine.error)
        std::rethrow_exception(mine.error);
    sqlite->waitUntilDurable(mine.commit);
}

void Database::runBatch(SqliteEngine& engine, const std::vector<WriterQueue::Batched*>& batch)
{
    try {
        engine.begin();
        for (WriterQueue::Batched* member : batch) {
            execute("SAVEPOINT batched_write");
            try {
                member->write(*this);
                execute("RELEASE batched_write");
            } catch (...) {
                member->error = std::current_exception();
                // A failure that ended the whole transaction takes every write of the batch with it.
                if (!engine.inTransaction())
                    throw DatabaseError("a batch of writes lost its transaction");
                execute("ROLLBACK TO batched_write");
                execute("RELEASE batched_write");
            }
        }
        const std::uint64_t commit = engine.commitWithoutWaiting();
        for (WriterQueue::Batched* member : batch)
            member->commit = commit;
    } catch (...) {
        // Each write that had not failed on its own fails with the batch.
        for (WriterQueue::Batched* member : batch)
            if (!member->error)
                member->error = std::current_exception();
        try {
            engine.rollback();
        } catch (const DatabaseError&) {
            // Already rolled back by the failure.
        }
    }
}

std::int64_t Database::changes() const
{
    return m_engine->changes();
}

void Database::lockRow(std::string_view table, std::string_view column, const std::string& key)
{
    if (!m_engine->locksRows())
        return;
    std::string sql = "SELECT 1 FROM ";
    sql.append(table).append(" WHERE ").append(column).append(" = ? FOR UPDATE");
    query(sql, key).run();
}

void Database::lockName(const std::string& name)
{
    if (m_engine->locksRows())
        query("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))", name).run();
}

Transaction::Transaction(Database& db)
    : m_db(db)
{
    m_db.engine().begin();
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_db.engine().rollback();
    } catch (const DatabaseError&) {
        // The engine already rolled back on the failure that brought us here.
    }
}

void Transaction::commit()
{
    // A failed commit leaves the transaction to the destructor's rollback.
    m_db.engine().commit();
    m_open = false;
}

}
