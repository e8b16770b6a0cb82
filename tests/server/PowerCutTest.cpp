// A power cut at any moment loses no acknowledged turn: the database files as they are right
// after each acknowledgement (what a cut then would leave, as SQLite's own crash tests copy
// them) open on a new server that shows every turn acknowledged up to then.

#include "tests/server/PlayTestSupport.h"

namespace servertest {
namespace {

struct Acknowledged {
    Login player;
    std::array<std::vector<std::string>, 3> rows;
    std::filesystem::path files;
};

TEST(PowerCut, EveryAcknowledgedTurnIsInTheFilesLeftRightAfterIt)
{
    if (TestDatabase::onPostgres())
        GTEST_SKIP() << "the SQLite files only; PostgreSQL keeps its own log";
    TemporaryFolder snapshots;
    std::vector<Acknowledged> turns;
    std::string gameID;
    {
        TestServer server;
        PlayTable table(server);
        const Login a = server.createGuest();
        const Login b = server.createGuest();
        gameID = table.startGame(a, b, builtInRules("Default", 1));
        for (int turn = 0; turn < 40; ++turn) {
            const nlohmann::json seen = table.state(a, gameID, 1000);
            if (!gameState(seen).empty())
                break;
            const Login& mover = whoseTurn(seen) == a.playerID ? a : b;
            const nlohmann::json reply = table.playTurn(mover, gameID, false);
            ASSERT_EQ(reply.value("result", nlohmann::json()), 1) << reply.dump();
            // The server answers only after its commit, and nothing runs between requests.
            const auto files = snapshots.path() / std::to_string(turn);
            std::filesystem::create_directories(files);
            for (const char* suffix : { "", "-wal" }) {
                const std::filesystem::path from = server.databasePath() + suffix;
                if (std::filesystem::exists(from))
                    std::filesystem::copy_file(from, files / ("tarrowind.db" + std::string(suffix)));
            }
            turns.push_back({ mover, handIn(table.state(mover, gameID, 1000), mover.playerID).rows, files });
        }
        ASSERT_GE(turns.size(), 16u) << "a whole round";
    }
    for (std::size_t k = 0; k < turns.size(); ++k) {
        const std::string copy = (turns[k].files / "tarrowind.db").string();
        TestServer restarted([&](http::ServerSetup& setup) { setup.databasePath = copy; });
        PlayTable table(restarted);
        for (std::size_t earlier = 0; earlier <= k; ++earlier) {
            // The latest turn of the same player before this cut shows that player's board.
            bool latest = true;
            for (std::size_t later = earlier + 1; later <= k; ++later)
                latest = latest && turns[later].player.playerID != turns[earlier].player.playerID;
            if (!latest)
                continue;
            const Login& player = turns[earlier].player;
            const nlohmann::json seen = table.state(player, gameID, 1000);
            ASSERT_TRUE(seen.contains("gameData")) << "after a cut at turn " << k << ": " << seen.dump();
            EXPECT_EQ(handIn(seen, player.playerID).rows, turns[earlier].rows)
                << "turn " << earlier << " after a cut at turn " << k;
        }
    }
}

}
}
