// Load driver for the game scripts: the base POST, isItMyTurn.php, getListOfGames.php and
// updateRound.php (the turns of real games between two people, and against the computer, whose
// own turn is played inside the request) at 1, 8 and 64 concurrent
// clients, each client on its own kept-alive connection and its own player. Prints, side by side
// in one run, requests per second with the ratio to the base POST, and p50/p99 latencies.
// Options: --seconds S (each measurement, default 3), --clients A,B,C (default 1,8,64), --only NAME
// (measure the base POST and that script alone, e.g. updateRound.php or computer).

#include "bench/ServerBench.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>

namespace {

using bench::Client;
using bench::Player;

struct Options {
    int seconds { 3 };
    std::vector<int> clients { 1, 8, 64 };
    std::string only;
};

Options parseOptions(int argc, char** argv)
{
    Options options;
    // The loop stops one short of the end because an option needs a value after it; a lone
    // "--seconds" as the last argument is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--seconds" && std::atoi(argv[i + 1]) > 0) {
            options.seconds = std::atoi(argv[i + 1]);
        } else if (name == "--only") {
            options.only = argv[i + 1];
        } else if (name == "--clients") {
            // A given list replaces the default counts instead of adding to them. Entries that are
            // not positive numbers are dropped: "4,x,0,16" leaves 4 and 16.
            options.clients.clear();
            std::stringstream list(argv[i + 1]);
            std::string count;
            while (std::getline(list, count, ','))
                if (std::atoi(count.c_str()) > 0)
                    options.clients.push_back(std::atoi(count.c_str()));
        }
    }
    return options;
}

// perSecond counts good replies only, and p50 and p99 are milliseconds over those same replies;
// failed is a plain count.
struct Figures {
    double perSecond { 0 };
    double p50 { 0 };
    double p99 { 0 };
    long failed { 0 };
};

// One player's games against a partner (the client plays both sides) or against the computer.
// Turns are made from the last reply, so besides the turn only what is due is sent: the other
// side's view when it is its turn, a deal, a new game.
class TurnDriver {
public:
    // Only references and pointers are kept, so the client, the players, the rules and the counter
    // must outlive the driver. A null partner means the opponent is the computer.
    TurnDriver(Client& client, const Player& player, const Player* partner, const std::string& rules, int& gamesMade)
        : m_client(client)
        , m_player(player)
        , m_partner(partner)
        , m_rules(rules)
        , m_gamesMade(gamesMade)
    {
    }

    // Sends the next turn; its latency when a turn was sent, else a negative number.
    double step(bool& failed)
    {
        failed = false;
        // The state is null before the first step and after any failure, and both cases lead to a
        // new game.
        if (!m_state.is_object())
            m_state = newGame();
        const nlohmann::json game = bench::gameDataOf(m_state);
        if (!game.is_object() || !game.contains("m_playerHands")) {
            // A request that failed (printed by the server's log as such): start on a new game.
            failed = true;
            m_state = nullptr;
            // The 0 is not a sample: measure looks at failed first and leaves the latency of a
            // failed step out.
            return 0;
        }
        const std::string state = game.value("m_gameState", "");
        const int round = game.value("m_round", 1);
        // A step does one thing per call, so a new game or a deal uses up the call and returns a
        // negative number. That keeps the setup out of the latencies and the answered count.
        if (state == "gameDone") {
            m_state = newGame();
            return -1;
        }
        if (state == "roundDone") {
            m_state = m_client.post("dealNewRound.php",
                { { "gameID", m_gameID }, { "playerID", m_player.id }, { "roundID", std::to_string(round) } }, &m_player);
            // The deal was requested as m_player, so the state now holds that side's view.
            m_viewer = &m_player;
            return -1;
        }
        // In a game against the computer the mover is always m_player, whatever m_whosTurn says,
        // since the computer's turn is played inside the request.
        const Player* mover = m_partner && game.value("m_whosTurn", "") == m_partner->id ? m_partner : &m_player;
        // A turn is built from the mover's own view. After player A's turn the reply is A's view
        // with B to move, so the next step only fetches B's view and the one after it sends B's
        // turn. Games between two people thus cost an extra, uncounted request whenever the side
        // changes, which lowers their requests per second.
        if (mover != m_viewer) {
            m_state = m_client.post("isItMyTurn.php",
                { { "gameID", m_gameID }, { "playerID", mover->id }, { "roundID", std::to_string(round) } }, mover);
            // Without this the next step would see the same mismatch and fetch the view again, and
            // no turn would ever be sent.
            m_viewer = mover;
            return -1;
        }
        // The turn's gameData is built inside the call below, so the driver's own time for
        // plainTurn is part of the latency.
        const auto start = bench::Clock::now();
        nlohmann::json reply = m_client.post("updateRound.php",
            { { "gameID", m_gameID }, { "playerID", mover->id }, { "gameData", bench::plainTurn(game, mover->id) },
                { "roundID", std::to_string(round) } },
            mover);
        const double elapsed = bench::millisecondsSince(start);
        // Success is the number 1 here, not true as in the base POST. A reply without a result
        // compares as null and counts as failed.
        if (!reply.is_object() || reply.value("result", nlohmann::json()) != 1) {
            // One counter for all drivers and threads, hence atomic: only the first three failed
            // turns of the whole run are printed.
            static std::atomic<int> shown { 0 };
            if (shown++ < 3)
                std::fprintf(stderr, "  a failed turn: %.200s\n", reply.dump().c_str());
            failed = true;
            // After a refused turn the game is abandoned, as its state can no longer be relied on
            // to build the next turn.
            m_state = nullptr;
        } else {
            m_state = std::move(reply);
        }
        return elapsed;
    }

private:
    // The order matters: the game has to exist before the partner confirms, and the view is read
    // last. The first two replies are not checked; if either request fails, the view lacks the
    // hands and the next step reports the failure.
    nlohmann::json newGame()
    {
        m_gameID = bench::newGameID(m_player, m_gamesMade);
        m_client.post("createGame.php",
            { { "playerID", m_player.id }, { "gameID", m_gameID }, { "numPlayers", "2" }, { "scoringRules", m_rules },
                { "rounds", "10" }, { "player2", m_partner ? m_partner->id : "computer" }, { "player3", "" },
                { "player4", "" } },
            &m_player);
        if (m_partner)
            m_client.post("confirmPlayer.php", { { "playerID", m_partner->id }, { "gameID", m_gameID } }, m_partner);
        m_viewer = &m_player;
        return m_client.post("isItMyTurn.php",
            { { "gameID", m_gameID }, { "playerID", m_player.id }, { "roundID", "1" } }, &m_player);
    }

    Client& m_client;
    const Player& m_player;
    const Player* m_partner;
    // Whose view m_state holds. It must change together with m_state, or step would build a turn
    // from the wrong side's view.
    const Player* m_viewer { nullptr };
    const std::string& m_rules;
    // Refers to the counter in the Seat, so every driver made for that seat, in setup or in a
    // later measurement, works on the same one.
    int& m_gamesMade;
    std::string m_gameID;
    nlohmann::json m_state;
};

// What one concurrent client owns. Client i uses only seats[i], which is why gamesMade needs no
// lock. gameID is the game that isItMyTurn.php asks about.
struct Seat {
    Player player;
    Player partner;
    std::string gameID;
    int gamesMade { 0 };
};

// `clients` threads, each sending `request` (which answers its latency, negative when nothing
// timed was sent) for the given time.
template <typename Request>
Figures measure(int port, const std::string& key, int clients, int seconds, Request request)
{
    std::atomic<bool> running { true };
    std::atomic<long> answered { 0 };
    std::atomic<long> failed { 0 };
    std::mutex samplesMutex;
    std::vector<double> samples;
    std::vector<std::thread> threads;
    const auto start = bench::Clock::now();
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            // The connection is made in the thread and stays with it; it is declared before state
            // because a TurnDriver in state refers to it and has to be destroyed first.
            Client client(port, key);
            // Samples are gathered per thread and merged once at the end, so that no lock is taken
            // between requests.
            std::vector<double> mine;
            // All threads share the one request object, so prepare and send must not change its
            // members; whatever changes belongs in the state returned here.
            auto state = request.prepare(client, i);
            while (running) {
                bool bad = false;
                const double latency = request.send(client, state, bad);
                // There are three outcomes: a bad reply counts as failed, a latency of 0 or more
                // as answered, and a negative one, such as a deal or a new game, as neither.
                if (bad)
                    ++failed;
                else if (latency >= 0)
                    ++answered;
                if (latency >= 0 && !bad)
                    mine.push_back(latency);
            }
            std::lock_guard lock(samplesMutex);
            samples.insert(samples.end(), mine.begin(), mine.end());
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    running = false;
    for (auto& thread : threads)
        thread.join();
    // Taken after the joins, because the requests in flight when running turned false are still
    // counted.
    const double elapsed = std::chrono::duration<double>(bench::Clock::now() - start).count();
    return { double(answered) / elapsed, bench::percentile(samples, 50), bench::percentile(samples, 99), failed };
}

// A request sent again and again, answered with `"result":true` (or the round state) when right.
struct Repeated {
    std::function<std::pair<std::string, std::string>(int seat)> make; // path and body for a seat
    // Text that a good reply must contain. It differs by script: getListOfGames.php, for one, is
    // recognised by "game_id".
    std::string success;

    // Path and body are made once per client, so building them is not part of any latency.
    std::pair<std::string, std::string> prepare(Client&, int seat) { return make(seat); }
    double send(Client& client, const std::pair<std::string, std::string>& request, bool& bad)
    {
        const auto start = bench::Clock::now();
        const std::string reply = client.postRaw(request.first, request.second);
        const double elapsed = bench::millisecondsSince(start);
        bad = reply.find(success) == std::string::npos;
        // Shared by all uses of Repeated, so three bad replies to the base POST leave none to be
        // printed for the scripts measured later.
        static std::atomic<int> shown { 0 };
        if (bad && shown++ < 3)
            std::fprintf(stderr, "  a failed reply to %s: %.200s\n", request.first.c_str(), reply.c_str());
        return elapsed;
    }
};

// Plays real turns through one TurnDriver per thread. seats must not be resized during a
// measurement, as the drivers hold references into it.
struct Turns {
    std::vector<Seat>& seats;
    const std::string& rules;
    bool withPartner;

    std::unique_ptr<TurnDriver> prepare(Client& client, int seat)
    {
        return std::make_unique<TurnDriver>(
            client, seats[seat].player, withPartner ? &seats[seat].partner : nullptr, rules, seats[seat].gamesMade);
    }
    double send(Client&, std::unique_ptr<TurnDriver>& driver, bool& bad) { return driver->step(bad); }
};

// Signs the request with the session of the seat's player, so a playerID among the fields has to
// be that player's and not the partner's.
std::string withSession(const Seat& seat, bench::Fields fields, const std::string& key)
{
    fields.emplace_back("key", key);
    fields.emplace_back("version", "217");
    fields.emplace_back("session", seat.player.session);
    return bench::body(fields);
}

}

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    // The largest count decides the number of seats and server threads: 1,8,64 gives 64 seats and
    // 72 threads. Smaller measurements use the first seats only.
    const int most = *std::max_element(options.clients.begin(), options.clients.end());
    bench::TempFolder folder;
    const http::Config config = bench::benchConfig(folder.path());
    bench::RunningServer server(config, (folder.path() / "bench.db").string(), most + 8);
    const std::string rules = bench::builtInRules("Default", 10);

    // Every seat has three games against the computer under way, one turn into the first.
    std::vector<Seat> seats(most);
    {
        // The block closes this setup connection before the measurements, which frees the server
        // thread it holds.
        Client client(server.port(), config.requestKey);
        for (int i = 0; i < most; ++i) {
            Seat& seat = seats[i];
            seat.player = client.createGuest("Bench" + std::to_string(i));
            seat.partner = client.createGuest("Partner" + std::to_string(i));
            for (int game = 0; game < 3; ++game) {
                // These games are not played by any driver. They give getListOfGames.php entries
                // to return, and the first one gives isItMyTurn.php a game to read.
                const std::string id = bench::newGameID(seat.player, seat.gamesMade);
                client.post("createGame.php",
                    { { "playerID", seat.player.id }, { "gameID", id }, { "numPlayers", "2" }, { "scoringRules", rules },
                        { "rounds", "10" }, { "player2", "computer" }, { "player3", "" }, { "player4", "" } },
                    &seat.player);
                if (game == 0)
                    seat.gameID = id;
            }
            bool failed = false;
            // A new driver has no state, so this step creates one more game against the computer
            // and sends a turn in that one; seat.gameID is not touched.
            TurnDriver(client, seat.player, nullptr, rules, seat.gamesMade).step(failed);
        }
    }

    const std::string key = config.requestKey;
    // Keyed by name, then by client count. A count given twice is measured twice, but the second
    // result replaces the first and both columns show it.
    std::map<std::string, std::map<int, Figures>> table;
    // The names are also the keys of the table and the text that --only is matched against, so the
    // two leading spaces of the last one must be the same everywhere.
    const std::vector<std::string> names { "base POST", "isItMyTurn.php", "getListOfGames.php", "updateRound.php",
        "  vs the computer" };
    // A part of the name is enough: "computer" selects the last row, ".php" the three scripts. The
    // base POST is always measured because the ratios are divided by it.
    const auto wanted = [&](const std::string& name) {
        return options.only.empty() || name == "base POST" || name.find(options.only) != std::string::npos;
    };
    std::vector<std::string> shown;
    std::copy_if(names.begin(), names.end(), std::back_inserter(shown), wanted);
    for (int clients : options.clients) {
        table["base POST"][clients] = measure(server.port(), key, clients, options.seconds,
            Repeated { [](int) { return std::make_pair(std::string("/tarrowind"), std::string()); }, "\"result\":true" });
        if (wanted("isItMyTurn.php"))
            table["isItMyTurn.php"][clients] = measure(server.port(), key, clients, options.seconds,
                Repeated { [&](int i) {
                              return std::make_pair(std::string("/tarrowind/isItMyTurn.php"),
                                  withSession(seats[i],
                                      { { "gameID", seats[i].gameID }, { "playerID", seats[i].player.id }, { "roundID", "1" } },
                                      key));
                          },
                    "\"gameData\"" });
        if (wanted("getListOfGames.php"))
            table["getListOfGames.php"][clients] = measure(server.port(), key, clients, options.seconds,
                Repeated { [&](int i) {
                              return std::make_pair(std::string("/tarrowind/getListOfGames.php"),
                                  withSession(seats[i], { { "playerID", seats[i].player.id } }, key));
                          },
                    "\"game_id\"" });
        // Each measurement makes new drivers and so starts on new games. The seats, with their
        // players and counters, are used again.
        if (wanted("updateRound.php"))
            table["updateRound.php"][clients]
                = measure(server.port(), key, clients, options.seconds, Turns { seats, rules, true });
        if (wanted("  vs the computer"))
            table["  vs the computer"][clients]
                = measure(server.port(), key, clients, options.seconds, Turns { seats, rules, false });
    }

    std::printf("%d s per figure; requests/s (ratio to the base POST) p50/p99 ms\n", options.seconds);
    std::printf("%-20s", "script");
    for (int clients : options.clients)
        std::printf(" | %-36s", (std::to_string(clients) + " clients").c_str());
    std::printf("\n");
    for (const std::string& name : shown) {
        std::printf("%-20s", name.c_str());
        for (int clients : options.clients) {
            const Figures& f = table[name][clients];
            // A script at 5000 requests/s beside a base of 20000 shows 0.250x. The base is the one
            // measured at the same client count, and a base of 0 prints 0 instead of dividing.
            const double base = table["base POST"][clients].perSecond;
            char cell[64];
            std::snprintf(cell, sizeof cell, "%8.0f (%6.3fx) %6.2f/%7.2f", f.perSecond, base > 0 ? f.perSecond / base : 0,
                f.p50, f.p99);
            std::printf(" | %-36s", cell);
        }
        std::printf("\n");
        for (int clients : options.clients)
            if (table[name][clients].failed > 0)
                std::printf("  (%s at %d clients: %ld requests failed)\n", name.c_str(), clients, table[name][clients].failed);
    }
    return 0;
}
