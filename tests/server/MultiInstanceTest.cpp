// Three tarrowind-server programs on one PostgreSQL database, as behind a load balancer: every
// request goes to a random instance, some are sent twice, and one instance is killed and started
// again in the middle. The games end exactly as on one instance.

#include "tests/server/PlayTestSupport.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <csignal>
#include <map>
#include <mutex>
#include <random>
#include <set>

namespace servertest {
namespace {

// Plays 100 two-player games through 20 threads while one of three server processes is killed,
// then compares each board with the cards the server acknowledged. The main thread creates the
// games; after that each driver moves only its own share, so a GameRun needs no lock. The port
// list sits behind a mutex and the turn counter is atomic, because the main thread uses both while
// the drivers run. Game requests go through send(), which hides an instance's absence by trying
// again. The boards are checked after all drivers have been joined.
constexpr int INSTANCES = 3;
constexpr int GAMES = 100;
// Each driver gets every 20th game, five in all: driver 3 has games 3, 23, 43, 63 and 83.
constexpr int DRIVERS = 20;
constexpr int ROUNDS = 2;
constexpr auto TIME_LIMIT = std::chrono::seconds(100);
// Compared letter for letter, both blanks included. If the server's wording differed, send() would
// hand this answer back as final instead of trying again.
constexpr const char* COULD_NOT_ANSWER = "The game server could not answer.  Please try again later.";

// The instances' ports as they are now; a restarted instance comes back on another port.
class Instances {
public:
    explicit Instances(http::Config config) : m_config(std::move(config)) { }

    // A new index makes the list longer, a known one is overwritten. Indexes are filled from 0
    // without gaps, as a gap would leave port 0 for any() to pick.
    void set(std::size_t index, int port)
    {
        std::lock_guard lock(m_mutex);
        m_ports.resize(std::max(m_ports.size(), index + 1));
        m_ports[index] = port;
    }

    // The lock covers the choice of port, not the request, so a slow answer holds up nobody. The
    // chosen instance may die before it is asked, which send() allows for. At least one port must
    // be set, or the remainder divides by zero.
    ServerClient any(std::minstd_rand& random)
    {
        std::lock_guard lock(m_mutex);
        return ServerClient(m_ports[random() % m_ports.size()], m_config);
    }

private:
    http::Config m_config;
    std::mutex m_mutex;
    std::vector<int> m_ports;
};

// A request that gets no answer (its instance is down) or the server's could-not-answer goes
// again, to a random instance, as the app resends.
nlohmann::json send(Instances& instances, std::minstd_rand& random, const Login& who, const std::string& script,
    const Fields& fields)
{
    // An instance is drawn anew for each attempt. The pauses alone add up to two seconds, which
    // gives a killed instance time to come back.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const nlohmann::json reply = instances.any(random).postAs(who, script, fields);
        // A discarded reply is one that held no readable JSON. Other refusals go back to the
        // caller to judge. The lost answer may belong to a request that was carried out, so what
        // is sent here must bear being repeated.
        if (!reply.is_discarded() && reply.value("message", "") != COULD_NOT_ANSWER)
            return reply;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << script << " was never answered";
    // An empty object and not an exception, since an exception leaving a helper thread would end
    // the whole program. Callers fail on the fields they miss.
    return nlohmann::json::object();
}

struct GameRun {
    Login a;
    Login b;
    std::string gameID;
    bool over { false };
    // The cards of every acknowledged turn, by round and player.
    std::map<std::pair<int, std::string>, std::vector<std::string>> acknowledged;
};

// Belongs to one thread, because its random generator is not guarded. Helper threads get
// generators of their own in atOnce().
class Driver {
public:
    Driver(Instances& instances, std::atomic<int>& turns, unsigned seed)
        : m_instances(instances)
        , m_turns(turns)
        , m_random(seed)
    {
    }

    // The game as one player sees it. advance() asks for round 1000, far past the last, and reads
    // the round in play from the reply; check() asks for the rounds one by one.
    nlohmann::json state(const Login& who, const GameRun& game, int round)
    {
        return send(m_instances, m_random, who, "isItMyTurn.php",
            { { "gameID", game.gameID }, { "playerID", who.playerID }, { "roundID", std::to_string(round) } });
    }

    // One move of the game: a turn, or the deal of the next round by both players, or its end.
    void advance(GameRun& game)
    {
        // The state is asked for afresh before each move, so a driver remembers neither the round
        // nor whose turn it is.
        const nlohmann::json seen = state(game.a, game, 1000);
        ASSERT_TRUE(seen.contains("gameData")) << seen.dump();
        const std::string phase = gameState(seen);
        if (phase == "gameDone") {
            game.over = true;
            return;
        }
        const int round = roundOf(seen);
        if (phase == "roundDone") {
            // Both players deal at once, each through an instance of its own choosing.
            std::vector<nlohmann::json> dealt = atOnce({ { &game.a, "dealNewRound.php",
                                                            { { "gameID", game.gameID }, { "playerID", game.a.playerID },
                                                                { "roundID", std::to_string(round) } } },
                { &game.b, "dealNewRound.php",
                    { { "gameID", game.gameID }, { "playerID", game.b.playerID }, { "roundID", std::to_string(round) } } } });
            // The second deal must not fail or deal once more: after round 1 both replies show
            // round 2.
            for (const nlohmann::json& reply : dealt)
                EXPECT_EQ(roundOf(reply), round + 1) << reply.dump();
            return;
        }
        const Login& mover = whoseTurn(seen) == game.a.playerID ? game.a : game.b;
        // The hand is read from the mover's own view. When that is a, the reply already here will
        // do.
        const nlohmann::json own = &mover == &game.a ? seen : state(mover, game, 1000);
        const Turn turn = plainTurn(handIn(own, mover.playerID), false);
        const Fields fields { { "gameID", game.gameID }, { "playerID", mover.playerID },
            { "gameData", submittedGameData(own, mover.playerID, turn) }, { "roundID", std::to_string(round) } };
        // Now and then the app's resend overtakes the first copy: both go at once.
        const int copies = m_random() % 8 == 0 ? 2 : 1;
        // Both copies must be answered with 1, also the one that finds the turn already played.
        for (const nlohmann::json& reply : atOnce(std::vector<Request>(std::size_t(copies), { &mover, "updateRound.php", fields })))
            ASSERT_EQ(reply.value("result", nlohmann::json()), 1) << reply.dump();
        // Noted once however many copies went out, so a turn the server applied twice shows up in
        // check() as surplus cards.
        auto& cards = game.acknowledged[{ round, mover.playerID }];
        for (const auto& row : turn.added)
            cards.insert(cards.end(), row.begin(), row.end());
        ++m_turns;
    }

    // Every board holds exactly the cards of its acknowledged turns, and the totals add to zero.
    void check(const GameRun& game)
    {
        for (int round = 1; round <= ROUNDS; ++round) {
            for (const Login* player : { &game.a, &game.b }) {
                const nlohmann::json seen = state(*player, game, round);
                ASSERT_TRUE(seen.contains("gameData")) << seen.dump();
                // A multiset leaves out which row a card lies in but still notices a card that is
                // there twice.
                std::multiset<std::string> board;
                for (const auto& row : handIn(seen, player->playerID).rows)
                    board.insert(row.begin(), row.end());
                const auto& acknowledged = game.acknowledged.at({ round, player->playerID });
                EXPECT_EQ(board, std::multiset<std::string>(acknowledged.begin(), acknowledged.end()))
                    << game.gameID << " round " << round;
                // Without the fixed size, a turn missing both on the board and in the notes would
                // pass.
                EXPECT_EQ(board.size(), 13u);
            }
        }
        const nlohmann::json over = state(game.a, game, ROUNDS);
        // The totals are JSON text inside the game data, so they are parsed a second time.
        const nlohmann::json totals = nlohmann::json::parse(gameDataOf(over).value("m_currentTotalScore", "{}"));
        EXPECT_EQ(totals.value(game.a.playerID, 1000) + totals.value(game.b.playerID, 1000), 0) << totals.dump();
    }

private:
    struct Request {
        const Login* who;
        const char* script;
        Fields fields;
    };

    // Sends the first request on the calling thread and each other one on its own thread, and
    // returns after all are answered, in the order of the requests. The list must not be empty.
    // Joining before the return also keeps the references the threads hold valid.
    std::vector<nlohmann::json> atOnce(const std::vector<Request>& requests)
    {
        // Sized in advance, so each thread writes to its own element and nothing moves under it.
        std::vector<nlohmann::json> replies(requests.size());
        std::vector<std::thread> senders;
        for (std::size_t i = 1; i < requests.size(); ++i) {
            // The seed is drawn here on the calling thread, so m_random is never shared. The index
            // is copied because the loop goes on changing it.
            senders.emplace_back([&, i, seed = unsigned(m_random())] {
                std::minstd_rand own(seed);
                replies[i] = send(m_instances, own, *requests[i].who, requests[i].script, requests[i].fields);
            });
        }
        replies[0] = send(m_instances, m_random, *requests[0].who, requests[0].script, requests[0].fields);
        for (auto& sender : senders)
            sender.join();
        return replies;
    }

    Instances& m_instances;
    std::atomic<int>& m_turns;
    std::minstd_rand m_random;
};

TEST(MultiInstance, GamesPlayedThroughThreeInstancesOneKilledEndAsOnOne)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "several instances share a PostgreSQL database";
    TemporaryFolder folder;
    TestDatabase database(folder.path());
    std::vector<std::filesystem::path> folders;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int i = 0; i < INSTANCES; ++i) {
        folders.push_back(folder.path() / ("instance" + std::to_string(i)));
        std::filesystem::create_directories(folders.back());
        servers.push_back(std::make_unique<ServerProcess>(folders.back(), database.location()));
    }
    // The first server's configuration serves for clients of all three; only the port differs.
    Instances instances(servers[0]->client().config());
    for (int i = 0; i < INSTANCES; ++i)
        instances.set(std::size_t(i), servers[std::size_t(i)]->client().port());

    std::minstd_rand random(17);
    std::vector<GameRun> games(GAMES);
    const std::string rules = builtInRules("Default", ROUNDS);
    for (GameRun& game : games) {
        game.a = instances.any(random).createGuest();
        game.b = instances.any(random).createGuest();
        // Each game has a fresh guest as player a, so the ids differ even within one second.
        game.gameID = std::to_string(std::time(nullptr)) + game.a.playerID;
        const nlohmann::json created = send(instances, random, game.a, "createGame.php",
            { { "playerID", game.a.playerID }, { "gameID", game.gameID }, { "numPlayers", "2" }, { "scoringRules", rules },
                { "rounds", std::to_string(ROUNDS) }, { "player2", game.b.playerID }, { "player3", "" }, { "player4", "" } });
        // An assertion may leave the test here because no driver runs yet. Leaving with threads
        // not joined would end the program.
        ASSERT_EQ(created["result"], true) << created.dump();
        const nlohmann::json accepted = send(instances, random, game.b, "confirmPlayer.php",
            { { "playerID", game.b.playerID }, { "gameID", game.gameID } });
        ASSERT_EQ(accepted["result"], true) << accepted.dump();
    }

    std::atomic<int> turns { 0 };
    const auto deadline = std::chrono::steady_clock::now() + TIME_LIMIT;
    std::vector<std::thread> drivers;
    for (int d = 0; d < DRIVERS; ++d) {
        drivers.emplace_back([&, d] {
            Driver driver(instances, turns, unsigned(100 + d));
            // Each driver moves its games in turn, so all of them are in play at once.
            for (bool open = true; open && std::chrono::steady_clock::now() < deadline;) {
                // Set again by any game that goes on. It stays false when all of this driver's
                // games are over or a fatal failure has stopped the moves, and the loop ends.
                open = false;
                for (std::size_t g = std::size_t(d); g < games.size(); g += DRIVERS) {
                    if (!games[g].over && !::testing::Test::HasFatalFailure()) {
                        driver.advance(games[g]);
                        open = open || !games[g].over;
                    }
                }
            }
        });
    }
    // Half way through, one instance dies without warning and comes back.
    const int allTurns = GAMES * ROUNDS * 2 * 9;
    // All games together take 100 * 2 * 2 * 9 = 3600 turns, so the kill comes after 1800. The
    // other two conditions end the wait when play has stalled, and the drivers are still joined.
    while (turns < allTurns / 2 && std::chrono::steady_clock::now() < deadline && !::testing::Test::HasFatalFailure())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // SIGKILL can't be caught, so requests in progress are cut off with no chance to finish.
    servers[1]->stop(SIGKILL);
    servers[1] = std::make_unique<ServerProcess>(folders[1], database.location());
    // Until this call the list still names the dead process's port, and requests sent there are
    // tried again elsewhere.
    instances.set(1, servers[1]->client().port());
    for (auto& driver : drivers)
        driver.join();
    // Drivers stop quietly at the deadline; this turns running out of time into a failure.
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the games did not end in time";

    // Used for its requests alone: check() makes no move, so the turn counter stays as it is.
    Driver checker(instances, turns, 7);
    for (const GameRun& game : games) {
        ASSERT_TRUE(game.over) << game.gameID;
        checker.check(game);
    }
}

}
}
