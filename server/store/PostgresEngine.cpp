#include "server/store/PostgresEngine.h"

#include "server/store/Database.h"
#include "server/store/Dialect.h"

#include <charconv>
#include <chrono>
#include <string_view>
#include <cstring>
#include <thread>

namespace store {

namespace {

constexpr Oid TEXT_OID = 25;
constexpr Oid INT8_OID = 20;
constexpr Oid UNKNOWN_OID = 0;

// Any number will do as long as every instance uses the same.
constexpr const char* SCHEMA_LOCK = "7254190331";

const char* const SERIALISATION_FAILURE = "40001";
const char* const DEADLOCK = "40P01";
const char* const UNIQUE_VIOLATION = "23505";
// The class of "the server is shutting down or starting up".
const char* const OPERATOR_INTERVENTION = "57P";

// How long a request waits for a database that went away (a restart) to take connections again.
constexpr auto RECONNECT_WAIT = std::chrono::seconds(5);
constexpr auto RECONNECT_PAUSE = std::chrono::milliseconds(50);

void ignoreNotice(void*, const char*) { }

// A transaction of this server waits between its statements only for its own computing. One left open
// by an instance that vanished (its host lost, its network cut) would hold its game's or account's row,
// and so every request after it, until TCP gives up hours later: unless the database, its roles or the
// connection string set a limit of their own, the database ends such a transaction after 10 seconds.
void limitIdleTransactions(PGconn* connection)
{
    PQclear(PQexec(connection, "SELECT set_config('idle_in_transaction_session_timeout', '10s', false) "
                               "WHERE current_setting('idle_in_transaction_session_timeout') = '0'"));
}

// What every new connection is given.
void prepareConnection(PGconn* connection)
{
    PQsetNoticeProcessor(connection, ignoreNotice, nullptr);
    limitIdleTransactions(connection);
}

// libpq waits for ever on a server that takes the connection and never answers; the connection
// string's own connect_timeout, when it has one, wins over this.
constexpr const char* CONNECT_TIMEOUT_SECONDS = "10";

PGconn* connectWithTimeout(const std::string& connectionString)
{
    const char* const keywords[] = { "connect_timeout", "dbname", nullptr };
    const char* const values[] = { CONNECT_TIMEOUT_SECONDS, connectionString.c_str(), nullptr };
    return PQconnectdbParams(keywords, values, 1);
}

std::string errorText(const PGresult* result, PGconn* connection)
{
    const char* message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? "no reply from the server" : text;
}

// PostgreSQL's text holds only UTF-8 without NUL, where SQLite keeps any bytes. A text from
// outside that is neither is stored (and looked up) with U+FFFD in place of each bad byte, as a
// reply would show it, rather than failing the request.
std::string storableText(std::string_view text)
{
    static constexpr const char* REPLACEMENT = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        bool valid = length > 0 && lead != 0 && at + length <= text.size();
        std::uint32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        for (std::size_t i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            valid = (next >> 6) == 2;
            code = (code << 6) | (next & 0x3F);
        }
        static constexpr std::uint32_t SMALLEST[] = { 0, 0, 0x80, 0x800, 0x10000 };
        valid = valid && code >= SMALLEST[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (valid) {
            out.append(text.substr(at, length));
            at += length;
        } else {
            out += REPLACEMENT;
            ++at;
        }
    }
    return out;
}

class PostgresCursor : public Cursor {
public:
    PostgresCursor(PostgresEngine& engine, std::string_view sql)
        : m_engine(engine)
        , m_sql(toPostgres(sql))
    {
    }

    void bindText(int index, std::string_view text) override { slot(index, 't') = storableText(text); }
    void bindInteger(int index, std::int64_t value) override { slot(index, 'i') = std::to_string(value); }
    void bindNull(int index) override { slot(index, 'n').clear(); }

    bool step() override
    {
        if (!m_ran)
            execute();
        return ++m_row < PQntuples(m_result.get());
    }

    bool isNull(int column) const override { return PQgetisnull(m_result.get(), m_row, column) == 1; }

    std::string text(int column) const override
    {
        return std::string(PQgetvalue(m_result.get(), m_row, column), size_t(PQgetlength(m_result.get(), m_row, column)));
    }

    std::int64_t integer(int column) const override
    {
        const char* value = PQgetvalue(m_result.get(), m_row, column);
        if (value[0] == 't')
            return 1;
        std::int64_t number = 0;
        std::from_chars(value, value + std::strlen(value), number);
        return number;
    }

    void release() override
    {
        m_result = PostgresResult();
        m_ran = false;
        m_row = -1;
        m_values.clear();
        m_kinds.clear();
    }

private:
    std::string& slot(int index, char kind)
    {
        const std::size_t at = std::size_t(index - 1);
        if (m_values.size() <= at) {
            m_values.resize(at + 1);
            m_kinds.resize(at + 1, 'n');
        }
        m_kinds[at] = kind;
        return m_values[at];
    }

    void execute()
    {
        const std::size_t count = std::max(m_values.size(), m_sql.used.size());
        std::string kinds = m_kinds;
        kinds.resize(count, 'n');
        std::vector<const char*> values(count, nullptr);
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            if (kinds[i] != 'n')
                values[i] = m_values[i].c_str();
        }
        m_result = m_engine.run(m_sql, kinds, values);
        m_ran = true;
    }

    PostgresEngine& m_engine;
    PostgresSql m_sql;
    std::vector<std::string> m_values;
    std::string m_kinds;
    PostgresResult m_result;
    bool m_ran { false };
    int m_row { -1 };
};

}

PostgresResult& PostgresResult::operator=(PostgresResult&& other) noexcept
{
    if (this != &other) {
        PQclear(m_result);
        m_result = other.m_result;
        other.m_result = nullptr;
    }
    return *this;
}

PostgresEngine::PostgresEngine(const std::string& connectionString)
{
    m_connection = connectWithTimeout(connectionString);
    if (!m_connection)
        throw DatabaseError("cannot connect to the PostgreSQL database: out of memory");
    if (PQstatus(m_connection) != CONNECTION_OK) {
        std::string message = errorText(nullptr, m_connection);
        PQfinish(m_connection);
        throw DatabaseError("cannot connect to the PostgreSQL database: " + message);
    }
    prepareConnection(m_connection);
}

PostgresEngine::~PostgresEngine()
{
    PQfinish(m_connection);
}

std::unique_ptr<Cursor> PostgresEngine::prepare(std::string_view sql)
{
    return std::make_unique<PostgresCursor>(*this, sql);
}

void PostgresEngine::reconnectIfLost()
{
    if (PQstatus(m_connection) == CONNECTION_OK)
        return;
    m_prepared.clear();
    // A restart refuses connections for a moment; the request waits that out rather than failing.
    const auto giveUp = std::chrono::steady_clock::now() + RECONNECT_WAIT;
    PQreset(m_connection);
    while (PQstatus(m_connection) != CONNECTION_OK && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(RECONNECT_PAUSE);
        PQreset(m_connection);
    }
    if (PQstatus(m_connection) != CONNECTION_OK)
        throw DatabaseError("the PostgreSQL database cannot be reached: " + errorText(nullptr, m_connection));
    prepareConnection(m_connection);
}

PostgresResult PostgresEngine::checked(PGresult* raw, const std::string& what)
{
    PostgresResult result(raw);
    ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        // As SQLite counts: the rows the last INSERT, UPDATE or DELETE changed, not those a SELECT read.
        const std::string_view command = PQcmdStatus(raw);
        if (command.starts_with("INSERT") || command.starts_with("UPDATE") || command.starts_with("DELETE"))
            m_changes = std::strtoll(PQcmdTuples(raw), nullptr, 10);
        return result;
    }
    const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = what + ": " + errorText(raw, m_connection);
    if (state && (std::strcmp(state, SERIALISATION_FAILURE) == 0 || std::strcmp(state, DEADLOCK) == 0))
        throw RetryableError(message);
    // The connection went (the server restarts) before the request's commit was sent: its transaction
    // was not kept, so the request runs again from its start on a new connection (the few writes made
    // outside a transaction are ones that may be repeated). A commit that got no answer may have been
    // kept, so that request fails.
    const bool lost = PQstatus(m_connection) != CONNECTION_OK || (state && std::strncmp(state, OPERATOR_INTERVENTION, 3) == 0);
    if (lost && !m_committing)
        throw RetryableError(message);
    // Two writers creating the same row (a game id, a message id, an address): the second, run
    // again, finds the first's row and answers as a repeat does.
    if (state && std::strcmp(state, UNIQUE_VIOLATION) == 0 && m_inTransaction)
        throw RetryableError(message);
    throw DatabaseError(message);
}

PostgresResult PostgresEngine::plain(const std::string& sql, const std::string& what)
{
    if (!m_inTransaction)
        reconnectIfLost();
    return checked(PQexec(m_connection, sql.c_str()), what);
}

PostgresResult PostgresEngine::run(const PostgresSql& sql, const std::string& kinds, const std::vector<const char*>& values)
{
    if (!m_inTransaction)
        reconnectIfLost();
    std::string key = sql.text;
    key += '\x01';
    key += kinds;
    auto found = m_prepared.find(key);
    if (found == m_prepared.end()) {
        std::vector<Oid> types(kinds.size(), UNKNOWN_OID);
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (i >= sql.used.size() || !sql.used[i])
                types[i] = TEXT_OID;
            else if (kinds[i] == 'i')
                types[i] = INT8_OID;
        }
        std::string name = std::to_string(m_prepared.size() + 1);
        name.insert(name.begin(), 's');
        checked(PQprepare(m_connection, name.c_str(), sql.text.c_str(), int(types.size()), types.data()), "prepare");
        found = m_prepared.emplace(key, name).first;
    }
    return checked(PQexecPrepared(m_connection, found->second.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0), "step");
}

void PostgresEngine::execute(const std::string& sql)
{
    plain(toPostgres(sql).text, "execute");
}

void PostgresEngine::begin()
{
    plain("BEGIN ISOLATION LEVEL READ COMMITTED", "begin");
    m_inTransaction = true;
}

void PostgresEngine::commit()
{
    m_committing = true;
    PostgresResult result;
    try {
        result = plain("COMMIT", "commit");
    } catch (...) {
        m_committing = false;
        throw;
    }
    m_committing = false;
    m_inTransaction = false;
    // COMMIT of a transaction that a failed statement ended answers ROLLBACK, not an error.
    if (std::strcmp(PQcmdStatus(result.get()), "COMMIT") != 0)
        throw DatabaseError("commit: the transaction was rolled back");
}

void PostgresEngine::rollback()
{
    m_inTransaction = false;
    if (PQstatus(m_connection) == CONNECTION_OK)
        PQclear(PQexec(m_connection, "ROLLBACK"));
}

int PostgresEngine::schemaVersion()
{
    plain("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)", "schema version");
    PostgresResult result = plain("SELECT MAX(version) FROM schema_version", "schema version");
    if (PQntuples(result.get()) == 0 || PQgetisnull(result.get(), 0, 0))
        return 0;
    return std::atoi(PQgetvalue(result.get(), 0, 0));
}

void PostgresEngine::setSchemaVersion(int version)
{
    plain("DELETE FROM schema_version; INSERT INTO schema_version (version) VALUES (" + std::to_string(version) + ")",
        "schema version");
}

void PostgresEngine::lockSchema()
{
    plain(std::string("SELECT pg_advisory_lock(") + SCHEMA_LOCK + ")", "schema lock");
}

void PostgresEngine::unlockSchema()
{
    plain(std::string("SELECT pg_advisory_unlock(") + SCHEMA_LOCK + ")", "schema lock");
}

}
