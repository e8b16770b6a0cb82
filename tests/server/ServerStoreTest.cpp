// The store's guarantees that scripts rely on, on whichever engine the suite runs: transactions,
// the schema steps, cached statements, serialised writers, and what a lost connection leaves.

#include "tests/server/ServerFixture.h"

#include "server/store/Connections.h"
#include "server/store/Database.h"
#include "server/store/Dialect.h"
#include "server/store/Migrations.h"
#include "server/store/Retry.h"

#include <sys/stat.h>

#include <atomic>
#include <thread>

namespace servertest {
namespace {

std::int64_t count(store::Database& db, const std::string& table)
{
    auto statement = db.query("SELECT COUNT(*) FROM " + table);
    return statement.step() ? statement.integer(0) : -1;
}

class ServerStore : public ::testing::Test {
protected:
    TemporaryFolder m_folder;
    TestDatabase m_database { m_folder.path() };
};

TEST_F(ServerStore, ATransactionLeftWithoutCommitChangesNothing)
{
    store::Database db(m_database.location());
    db.execute("CREATE TABLE t (v TEXT)");
    {
        store::Transaction transaction(db);
        db.query("INSERT INTO t (v) VALUES (?)", "lost").run();
    }
    EXPECT_EQ(count(db, "t"), 0);
    try {
        store::Transaction transaction(db);
        db.query("INSERT INTO t (v) VALUES (?)", "lost").run();
        throw std::runtime_error("handler failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(count(db, "t"), 0);
    {
        store::Transaction transaction(db);
        db.query("INSERT INTO t (v) VALUES (?)", "kept").run();
        transaction.commit();
    }
    EXPECT_EQ(count(db, "t"), 1);
    // Bound text stays text, whatever it holds.
    db.query("INSERT INTO t (v) VALUES (?)", "x'); DELETE FROM t; --").run();
    EXPECT_EQ(count(db, "t"), 2);
}

TEST_F(ServerStore, StepsRunOnceInOrderAndANewerDatabaseIsRefused)
{
    store::Database db(m_database.location());
    std::vector<store::Migration> steps { { 1, "CREATE TABLE a (x INTEGER)" }, { 2, "INSERT INTO a VALUES (1)" } };
    store::migrate(db, steps);
    store::migrate(db, steps);
    EXPECT_EQ(count(db, "a"), 1);

    steps.push_back({ 3, "INSERT INTO a VALUES (2); INSERT INTO missing VALUES (3)" });
    EXPECT_THROW(store::migrate(db, steps), store::DatabaseError);
    EXPECT_EQ(count(db, "a"), 1);

    steps.back() = { 3, "INSERT INTO a VALUES (2)" };
    store::migrate(db, steps);
    EXPECT_EQ(count(db, "a"), 2);
    steps.pop_back();
    EXPECT_THROW(store::migrate(db, steps), store::DatabaseError);
    EXPECT_THROW(store::migrate(db, { { 1, "" }, { 2, "" }, { 3, "" }, { 5, "" } }), store::DatabaseError);
}

TEST_F(ServerStore, InstancesStartingTogetherApplyEachStepOnce)
{
    const std::vector<store::Migration> steps { { 1, "CREATE TABLE a (x INTEGER)" }, { 2, "INSERT INTO a VALUES (1)" } };
    std::vector<std::thread> starting;
    std::atomic<int> failures { 0 };
    for (int i = 0; i < 4; ++i) {
        starting.emplace_back([&] {
            try {
                store::Database db(m_database.location());
                store::migrate(db, steps);
            } catch (const store::DatabaseError& failure) {
                ++failures;
                ADD_FAILURE() << failure.what();
            }
        });
    }
    for (auto& thread : starting)
        thread.join();
    EXPECT_EQ(failures, 0);
    store::Database db(m_database.location());
    EXPECT_EQ(count(db, "a"), 1);
}

TEST_F(ServerStore, TheSchemaKeepsForeignKeys)
{
    store::Database db(m_database.location());
    store::migrate(db);
    EXPECT_THROW(db.query("INSERT INTO sessions (token_hash, player_id, created_at) VALUES ('h', 'nobody', 0)").run(),
        store::DatabaseError);
}

TEST_F(ServerStore, SqliteConnectionsUseWalAndTheFileIsPrivate)
{
    if (TestDatabase::onPostgres())
        GTEST_SKIP() << "a SQLite file only";
    const auto folder = m_folder.path() / "made" / "here";
    const auto file = folder / "tarrowind.db";
    store::Database db(file.string());
    {
        auto journal = db.query("PRAGMA journal_mode");
        ASSERT_TRUE(journal.step());
        EXPECT_EQ(journal.text(0), "wal");
        auto durability = db.query("PRAGMA synchronous");
        ASSERT_TRUE(durability.step());
        EXPECT_EQ(durability.integer(0), 2) << "FULL";
    }
    store::migrate(db);

    auto modeOf = [](const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    };
    EXPECT_EQ(modeOf(m_folder.path() / "made"), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    for (const char* suffix : { "", "-wal", "-shm" })
        EXPECT_EQ(modeOf(file.string() + suffix), 0600u) << suffix;
}

// A statement left before its last row must not keep its read (and its old view) open.
TEST_F(ServerStore, AStatementLeftEarlyHoldsNoReadOpen)
{
    store::Database reader(m_database.location());
    store::Database writer(m_database.location());
    writer.execute("CREATE TABLE t (v INTEGER)");
    writer.execute("INSERT INTO t (v) VALUES (1); INSERT INTO t (v) VALUES (2)");
    const std::string sql = "SELECT v FROM t ORDER BY v";
    {
        auto rows = reader.query(sql);
        ASSERT_TRUE(rows.step());
    }
    {
        store::Transaction transaction(writer);
        writer.query("INSERT INTO t (v) VALUES (?)", 3).run();
        transaction.commit();
    }
    auto rows = reader.query(sql);
    std::vector<std::int64_t> seen;
    while (rows.step())
        seen.push_back(rows.integer(0));
    EXPECT_EQ(seen, (std::vector<std::int64_t> { 1, 2, 3 }));
}

TEST_F(ServerStore, TheSameStatementOpenTwiceGivesEachItsOwnRows)
{
    store::Database db(m_database.location());
    db.execute("CREATE TABLE t (v INTEGER)");
    for (int v = 1; v <= 3; ++v)
        db.query("INSERT INTO t (v) VALUES (?)", v).run();
    const std::string sql = "SELECT v FROM t WHERE v >= ? ORDER BY v";
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
    auto outer = db.query(sql, 1);
    while (outer.step()) {
        auto inner = db.query(sql, outer.integer(0));
        while (inner.step())
            pairs.emplace_back(outer.integer(0), inner.integer(0));
    }
    EXPECT_EQ(pairs.size(), 6u);
    EXPECT_EQ(pairs.back(), (std::pair<std::int64_t, std::int64_t> { 3, 3 }));
}

// Read-modify-write requests from many threads, each locking its row first as the scripts do,
// some failing half-way: none is lost or applied twice, and a writer that rolls back lets the
// next one in.
TEST_F(ServerStore, ConcurrentWritersAreSerialised)
{
    {
        store::Database db(m_database.location());
        db.execute("CREATE TABLE counter (id TEXT PRIMARY KEY, n INTEGER NOT NULL)");
        db.execute("INSERT INTO counter (id, n) VALUES ('c', 0)");
    }
    store::Connections connections(m_database.location());
    constexpr int THREADS = 6;
    constexpr int REQUESTS = 25;
    std::vector<std::thread> threads;
    std::atomic<int> committed { 0 };
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            store::Database& db = connections.forThisThread();
            for (int i = 0; i < REQUESTS; ++i) {
                const bool fails = (i + t) % 5 == 0;
                try {
                    store::withRetries([&] {
                        store::Transaction transaction(db);
                        db.lockRow("counter", "id", "c");
                        auto read = db.query("SELECT n FROM counter");
                        const std::int64_t n = read.step() ? read.integer(0) : -1;
                        db.query("UPDATE counter SET n = ?", n + 1).run();
                        if (fails)
                            throw std::runtime_error("the handler failed");
                        transaction.commit();
                        ++committed;
                        return 0;
                    });
                } catch (const std::runtime_error&) {
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    store::Database db(m_database.location());
    auto total = db.query("SELECT n FROM counter");
    ASSERT_TRUE(total.step());
    EXPECT_EQ(total.integer(0), committed.load());
    EXPECT_EQ(committed, THREADS * REQUESTS * 4 / 5);
}

TEST_F(ServerStore, WritesRunTogetherLandOrFailEachOnItsOwn)
{
    {
        store::Database db(m_database.location());
        db.execute("CREATE TABLE counter (id TEXT PRIMARY KEY, n INTEGER NOT NULL)");
        db.execute("INSERT INTO counter (id, n) VALUES ('c', 0)");
        db.execute("CREATE TABLE done (id TEXT PRIMARY KEY)");
    }
    store::Connections connections(m_database.location());
    constexpr int THREADS = 12;
    constexpr int WRITES = 20;
    std::atomic<int> landed { 0 };
    std::atomic<int> failedAlone { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < WRITES; ++i) {
                // Every fifth write throws after its update; every seventh breaks a key after it.
                const bool throws = (i + t) % 5 == 0;
                const bool breaksKey = (i + t) % 7 == 0;
                const std::string id = std::to_string(t) + "-" + std::to_string(i);
                try {
                    connections.forThisThread().write([&](store::Database& writer) {
                        writer.lockRow("counter", "id", "c");
                        auto read = writer.query("SELECT n FROM counter");
                        const std::int64_t n = read.step() ? read.integer(0) : -1;
                        writer.query("UPDATE counter SET n = ?", n + 1).run();
                        writer.query("INSERT INTO done (id) VALUES (?)", id).run();
                        if (breaksKey)
                            writer.query("INSERT INTO done (id) VALUES (?)", id).run();
                        if (throws)
                            throw std::invalid_argument("the handler failed");
                    });
                    ++landed;
                } catch (const std::invalid_argument&) {
                    ++failedAlone;
                } catch (const store::DatabaseError&) {
                    EXPECT_TRUE(breaksKey) << id;
                    ++failedAlone;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    store::Database db(m_database.location());
    auto total = db.query("SELECT n FROM counter");
    ASSERT_TRUE(total.step());
    EXPECT_EQ(total.integer(0), landed.load());
    EXPECT_EQ(count(db, "done"), landed.load());
    EXPECT_EQ(landed + failedAlone, THREADS * WRITES);
    EXPECT_GT(landed, 0);
}

TEST(ServerStoreDialect, SqlIsTranslatedForPostgresOutsideQuotes)
{
    struct Case {
        const char* sqlite;
        const char* postgres;
        std::vector<bool> used;
    };
    const Case cases[] = {
        { "SELECT a FROM t WHERE b = ? AND c = ?", "SELECT a FROM t WHERE b = $1 AND c = $2", { true, true } },
        { "WHERE x = ?2 OR y = ?2 LIMIT ?6", "WHERE x = $2 OR y = $2 LIMIT $6", { false, true, false, false, false, true } },
        { "SELECT '?', \"a?\" -- ?\n FROM t WHERE v = ?", "SELECT '?', \"a?\" -- ?\n FROM t WHERE v = $1", { true } },
        { "WHERE alias like ?1 ESCAPE '\\' ORDER BY a.alias COLLATE NOCASE, a.id",
            "WHERE alias ILIKE $1 ESCAPE '\\' ORDER BY lower(a.alias) COLLATE \"C\", a.id", { true } },
        { "ORDER BY CAST(t.won AS REAL) / t.played", "ORDER BY CAST(t.won AS DOUBLE PRECISION) / t.played", {} },
        { "CREATE TABLE m (id INTEGER PRIMARY KEY, n INTEGER NOT NULL, s TEXT DEFAULT 'INTEGER')",
            "CREATE TABLE m (id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, n BIGINT NOT NULL, s TEXT DEFAULT 'INTEGER')", {} },
        { "SELECT 'it''s ?' || ? FROM realm", "SELECT 'it''s ?' || $1 FROM realm", { true } },
        { "SELECT COALESCE(SUM(CASE WHEN (a) THEN 1 ELSE 0 END), 0), sum(b) * 4 / COUNT(*) FROM t",
            "SELECT COALESCE(CAST(SUM(CASE WHEN (a) THEN 1 ELSE 0 END) AS BIGINT), 0), CAST(sum(b) AS BIGINT) * 4 / COUNT(*) FROM t", {} },
    };
    for (const Case& c : cases) {
        const store::PostgresSql translated = store::toPostgres(c.sqlite);
        EXPECT_EQ(translated.text, c.postgres) << c.sqlite;
        EXPECT_EQ(translated.used, c.used) << c.sqlite;
    }
}

TEST(ServerStoreDialect, ALocationIsShownWithoutItsPassword)
{
    const std::pair<const char*, const char*> cases[] = {
        { "var/tarrowind.db", "var/tarrowind.db" },
        { "postgresql://game@db.example/tarrowind", "postgresql://game@db.example/tarrowind" },
        { "postgresql://game:s3cret@db.example:5432/tarrowind", "postgresql://game:***@db.example:5432/tarrowind" },
        { "postgres:///tarrowind?host=/run&password=s3cret&sslmode=require", "postgres:///tarrowind?host=/run&password=***&sslmode=require" },
    };
    for (const auto& [location, shown] : cases)
        EXPECT_EQ(store::printableLocation(location), shown);
}

TEST(ServerStorePostgres, AConnectionStringThatDoesNotConnectIsRefusedSayingSo)
{
    try {
        store::Database db("postgresql:///none?host=/nonexistent-folder&connect_timeout=2");
        FAIL() << "connected";
    } catch (const store::DatabaseError& refused) {
        EXPECT_NE(std::string(refused.what()).find("cannot connect to the PostgreSQL database"), std::string::npos)
            << refused.what();
    }
}

// The server ends the connection in the middle of a request: that request fails with nothing
// written, and the next one is served on a new connection.
TEST_F(ServerStore, ALostPostgresConnectionFailsItsRequestAndTheNextOneReconnects)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "PostgreSQL only";
    store::Database db(m_database.location());
    store::Database other(m_database.location());
    db.execute("CREATE TABLE t (v TEXT)");
    auto cut = [&] {
        auto pid = db.query("SELECT pg_backend_pid()");
        ASSERT_TRUE(pid.step());
        other.query("SELECT pg_terminate_backend(?)", std::to_string(pid.integer(0))).run();
    };
    db.query("INSERT INTO t (v) VALUES (?)", "before").run();
    EXPECT_THROW(
        {
            store::Transaction transaction(db);
            db.query("INSERT INTO t (v) VALUES (?)", "half").run();
            cut();
            db.query("INSERT INTO t (v) VALUES (?)", "written").run();
            transaction.commit();
        },
        store::DatabaseError);
    EXPECT_EQ(count(db, "t"), 1);
    cut();
    EXPECT_THROW(db.query("INSERT INTO t (v) VALUES (?)", "lost").run(), store::DatabaseError);
    db.query("INSERT INTO t (v) VALUES (?)", "after").run();
    EXPECT_EQ(count(other, "t"), 2);
}

TEST_F(ServerStore, TextPostgresCannotHoldIsKeptWithReplacementCharacters)
{
    store::Database db(m_database.location());
    db.execute("CREATE TABLE t (v TEXT)");
    const std::string odd = std::string("a\xff") + '\0' + "b\xc3\xa9";
    db.query("INSERT INTO t (v) VALUES (?)", odd).run();
    auto found = db.query("SELECT COUNT(*) FROM t WHERE v = ?", odd);
    ASSERT_TRUE(found.step());
    EXPECT_EQ(found.integer(0), 1) << "the same text finds what it stored";
    auto stored = db.query("SELECT v FROM t");
    ASSERT_TRUE(stored.step());
    EXPECT_EQ(stored.text(0), TestDatabase::onPostgres() ? "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xc3\xa9" : odd);
}

}
}
