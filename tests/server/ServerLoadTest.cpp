// Many open connections that send nothing or trickle bytes do not starve the players: each
// player's request is answered (the latency figures are the Release benchmark's, bench_server_connections).

#include "tests/server/PlayTestSupport.h"
#include "tests/server/RawHttp.h"

#include "server/http/HttpFront.h"
#include "server/store/Migrations.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace servertest {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr int IDLE = 1000;
constexpr int SLOW = 300;
constexpr int PAIRS = 32;
// Players think between requests as people do; in a sanitizer build the store's writes are slow
// enough that players without pauses would measure the store, not the connections.
constexpr auto THINKING = 400ms;

using Clocked = std::chrono::steady_clock;

// One of two people playing a game with each other by the protocol: asks whether it is its
// turn, plays when it is, and times every request.
class TimedPlayer {
public:
    TimedPlayer(const ServerClient& client, Login who, std::string gameID, std::chrono::milliseconds startsAfter)
        : m_client(client), m_who(std::move(who)), m_gameID(std::move(gameID)), m_startsAfter(startsAfter) { }

    void play()
    {
        std::this_thread::sleep_for(m_startsAfter);
        for (int request = 0; request < 200; ++request) {
            json state;
            if (!timed([&] { return state = m_client.postAs(m_who, "isItMyTurn.php", fields({ { "roundID", "1000" } })); }))
                return;
            if (gameState(state) == "gameDone" || gameState(state) == "roundDone") {
                m_finished = true;
                return;
            }
            if (whoseTurn(state) != m_who.playerID)
                continue;
            const std::string data = submittedGameData(state, m_who.playerID, plainTurn(handIn(state, m_who.playerID), false));
            if (!timed([&] { return m_client.postAs(m_who, "updateRound.php", fields({ { "gameData", data }, { "roundID", std::to_string(roundOf(state)) } })); }))
                return;
        }
    }

    const std::vector<double>& latencies() const { return m_latencies; }
    int unanswered() const { return m_unanswered; }
    bool finished() const { return m_finished; }

private:
    Fields fields(Fields more) const
    {
        more.emplace_back("gameID", m_gameID);
        more.emplace_back("playerID", m_who.playerID);
        return more;
    }

    template <typename Request>
    bool timed(Request request)
    {
        std::this_thread::sleep_for(THINKING);
        auto start = Clocked::now();
        json reply;
        try {
            reply = request();
        } catch (const std::exception&) {
            reply = json();
        }
        m_latencies.push_back(std::chrono::duration<double, std::milli>(Clocked::now() - start).count());
        bool answered = reply.is_object() && !reply.empty() && !(reply.contains("result") && reply["result"] == false);
        m_unanswered += answered ? 0 : 1;
        return answered;
    }

    ServerClient m_client;
    Login m_who;
    std::string m_gameID;
    std::chrono::milliseconds m_startsAfter;
    std::vector<double> m_latencies;
    int m_unanswered { 0 };
    bool m_finished { false };
};

TEST(ServerLoad, PlayersAreAnsweredBesideThousandsOfIdleAndSlowConnections)
{
    http::raiseOpenFileLimit();
    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2 * (IDLE + SLOW + 2 * PAIRS) + 200)
        GTEST_SKIP() << "the open-files limit (" << files.rlim_cur << ") is too low for this test";

    TestServer server([](http::ServerSetup& setup) {
        // Few workers: the connections need none, and fewer writers wait on each other less.
        setup.threads = 4;
        setup.idleTimeout = 120s;
        setup.requestTimeout = 60s;
    });
    std::vector<std::unique_ptr<RawConnection>> idle;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < IDLE; ++i)
        idle.push_back(std::make_unique<RawConnection>(server.port()));
    for (int i = 0; i < SLOW; ++i)
        slow.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(std::all_of(idle.begin(), idle.end(), [](const auto& c) { return c->isOpen(); }));
    ASSERT_TRUE(std::all_of(slow.begin(), slow.end(), [](const auto& c) { return c->isOpen(); }));

    std::atomic<bool> playing { true };
    std::thread trickler([&] {
        const std::string request = "POST /tarrowind/login.php HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'x');
        for (size_t at = 0; playing && at < request.size(); ++at) {
            for (auto& connection : slow)
                connection->send(request.substr(at, 1));
            for (int wait = 0; playing && wait < 10; ++wait)
                std::this_thread::sleep_for(100ms);
        }
    });

    std::vector<std::unique_ptr<TimedPlayer>> players;
    PlayTable table(server);
    for (int i = 0; i < PAIRS; ++i) {
        Login first = server.createGuest();
        Login second = server.createGuest();
        std::string gameID = table.startGame(first, second, builtInRules("Default", 1));
        // Players start spread over one pause, as people do, rather than all at once.
        auto spread = [&](int player) { return std::chrono::milliseconds(THINKING * player / (2 * PAIRS)); };
        players.push_back(std::make_unique<TimedPlayer>(server, first, gameID, spread(2 * i)));
        players.push_back(std::make_unique<TimedPlayer>(server, second, gameID, spread(2 * i + 1)));
    }
    std::vector<std::thread> threads;
    for (auto& player : players)
        threads.emplace_back([&player] { player->play(); });
    for (auto& thread : threads)
        thread.join();
    playing = false;
    trickler.join();

    std::vector<double> latencies;
    int unanswered = 0;
    int finished = 0;
    for (const auto& player : players) {
        latencies.insert(latencies.end(), player->latencies().begin(), player->latencies().end());
        unanswered += player->unanswered();
        finished += player->finished() ? 1 : 0;
    }
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(finished, 2 * PAIRS);
    std::sort(latencies.begin(), latencies.end());
    ASSERT_FALSE(latencies.empty());
    // The latency goal is the benchmark's (bench_server_connections, Release); under the sanitizers a
    // timed bound would measure the machine. Here every request must be answered, none starved.
    RecordProperty("p99_ms", std::to_string(latencies[latencies.size() * 99 / 100]));

    // The other connections were held open all along, and an idle one is still served.
    for (auto& connection : slow)
        EXPECT_FALSE(connection->closesWithin(0ms));
    for (int i = 0; i < IDLE; i += 100) {
        ASSERT_TRUE(idle[size_t(i)]->send("POST /tarrowind HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"));
        auto reply = idle[size_t(i)]->reply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, R"({"result":true})");
    }
}

}
}
