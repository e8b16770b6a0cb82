// The store's guarantees that scripts rely on: transactions and the schema steps.

#include "tests/server/ServerFixture.h"

#include "server/store/Database.h"
#include "server/store/Migrations.h"

namespace servertest {
namespace {

std::int64_t count(store::Database& db, const std::string& table)
{
    auto statement = db.query("SELECT COUNT(*) FROM " + table);
    return statement.step() ? statement.integer(0) : -1;
}

TEST(ServerStore, ATransactionLeftWithoutCommitChangesNothing)
{
    TemporaryFolder folder;
    store::Database db((folder.path() / "db").string());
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

TEST(ServerStore, StepsRunOnceInOrderAndANewerDatabaseIsRefused)
{
    TemporaryFolder folder;
    store::Database db((folder.path() / "db").string());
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

TEST(ServerStore, ConnectionsUseWalAndForeignKeys)
{
    TemporaryFolder folder;
    store::Database db((folder.path() / "db").string());
    {
        auto journal = db.query("PRAGMA journal_mode");
        ASSERT_TRUE(journal.step());
        EXPECT_EQ(journal.text(0), "wal");
    }
    store::migrate(db);
    EXPECT_THROW(db.query("INSERT INTO sessions (token_hash, player_id, created_at) VALUES ('h', 'nobody', 0)").run(),
        store::DatabaseError);
}

}
}
