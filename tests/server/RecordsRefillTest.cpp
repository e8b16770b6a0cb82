// The records and boards are running totals kept as games are played; a database made before they
// existed has them filled from its games when the server brings the schema up to date. Both ways
// must give the same replies.

#include "tests/server/SocialTestSupport.h"

#include "server/store/Database.h"
#include "server/store/Migrations.h"

#include <gtest/gtest.h>

namespace servertest {

namespace {

using nlohmann::json;

// 2024-01-08 00:00:00 UTC, a Monday.
constexpr std::int64_t MONDAY = 1704672000;
// forgetRunningTotals sets the schema version to one less, 5, so that migrate starts again with
// this step.
constexpr int RUNNING_TOTALS_STEP = 6;

// Plays games on a real server and reads the boards twice: once as the totals were kept during
// play, once after the totals' tables were dropped and filled again from the same games.
class RecordsRefillTest : public ::testing::Test {
protected:
    TestServer m_server;
    SocialTable m_social { m_server };
    Login m_ann { m_server.createAccount("ann@example.com", "secret", "Ann") };
    Login m_bob { m_server.createAccount("bob@example.com", "secret", "Bob") };
    Login m_cid { m_server.createAccount("cid@example.com", "secret", "Cid") };

    json weekly(bool lastWeek, bool pineapple, bool pointsPerRound)
    {
        return m_server.postAs(m_bob, "getWeeklyLeaderboard.php",
            { { "lastWeek", lastWeek ? "1" : "0" }, { "pineapple", pineapple ? "1" : "0" }, { "jokers", "0" },
                { "pointsPerRound", pointsPerRound ? "1" : "0" } });
    }

    // Every board and opponents list the games above show.
    json everything()
    {
        // The weekly replies are pushed in loop order, so their index is 4 for last week, plus 2
        // for pineapple, plus 1 for points: 1 is this week's points board without pineapple and 4
        // is last week's win board.
        json all;
        all["lifetime"] = m_server.postAs(m_bob, "getLeaderboard.php", {});
        for (bool lastWeek : { false, true })
            for (bool pineapple : { false, true })
                for (bool points : { false, true })
                    all["weekly"].push_back(weekly(lastWeek, pineapple, points));
        for (const Login* who : { &m_ann, &m_bob, &m_cid }) {
            all["opponents"].push_back(m_social.opponents(*who));
            all["browse"].push_back(m_social.browse(*who, true));
            all["aliases"].push_back(m_server.postAs(*who, "getAliases.php", { { "playerID", who->playerID } }));
        }
        return all;
    }

    // Takes the database back to before the running totals, as an older server left it.
    void forgetRunningTotals()
    {
        // A second connection to the database file the server is using; it closes when this method
        // returns, before the boards are asked for again.
        store::Database db(m_server.databasePath());
        db.execute("DROP TABLE player_records; DROP TABLE opponent_records; DROP TABLE weekly_records; "
                   "DROP TABLE weekly_points; DROP INDEX game_players_waiting; DROP INDEX game_players_by_turn; "
                   "DROP INDEX sessions_by_creation;");
        // Must come after the drops and before migrate: with the version left as it was, migrate
        // would find nothing to do and the tables would stay gone.
        db.engine().setSchemaVersion(RUNNING_TOTALS_STEP - 1);
        store::migrate(db);
    }
};

TEST_F(RecordsRefillTest, TotalsFilledFromOldGamesEqualThoseKeptAsTheyWerePlayed)
{
    // An hour before Monday is Sunday 23:00 UTC, so these games belong to last week; the clock is
    // later set to Monday 01:00 for this week's.
    m_server.clock().set(MONDAY - 3600);
    for (int game = 0; game < 5; ++game)
        m_social.gameWonByGiveUp(m_ann, m_bob);
    m_social.gameGivenUp(m_cid, m_ann); // counts nowhere
    m_server.clock().set(MONDAY + 3600);
    m_social.gameWonByGiveUp(m_bob, m_cid, rulesWith(true, false, 1));
    m_social.tiedGame(m_cid, m_ann);
    const std::string tenRounds = m_social.play().startGame(m_ann, m_cid, rulesWith(false, false, 10));
    for (int round = 1; round <= 10; ++round) {
        m_social.play().playRound(m_ann, m_cid, tenRounds, false);
        m_server.clock().advance(60);
        // No deal follows the tenth round, which ends the game.
        if (round < 10)
            m_social.play().deal(m_cid, tenRounds, round);
    }
    m_social.play().startGame(m_bob, m_cid, rulesWith(false, false, 3)); // under way
    m_server.clock().advance(1);
    const std::string withdrawn = m_social.play().newGameID(m_cid);
    m_social.play().createGame(m_cid, m_bob.playerID, rulesWith(false, false, 1), withdrawn);
    m_server.postAs(m_cid, "declineGame.php", { { "playerID", m_cid.playerID }, { "gameID", withdrawn } });

    const json kept = everything();
    // Two empty boards would also be equal, so the sizes are checked before anything is compared.
    ASSERT_EQ(kept["lifetime"].size(), 2u) << kept["lifetime"].dump();
    ASSERT_EQ(kept["weekly"][1].size(), 2u) << "this week's points board: " << kept["weekly"][1].dump();
    ASSERT_EQ(kept["weekly"][4].size(), 2u) << "last week's win board: " << kept["weekly"][4].dump();

    forgetRunningTotals();
    const json filled = everything();
    for (const auto& [what, replies] : kept.items())
        EXPECT_EQ(filled[what], replies) << what;
}

}

}
