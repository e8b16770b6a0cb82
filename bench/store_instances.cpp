// Load driver for the store engines: clients play real games (isItMyTurn.php, then
// updateRound.php, dealNewRound.php between rounds) against one, two and three server instances
// sharing one PostgreSQL database, and against one on SQLite; each request goes to a random
// instance. Prints accepted turns per second and the turns' p50/p99 side by side, then the cost
// of durable commits on SQLite. Options: --clients N (32), --seconds S (5), --sqlite-only.
// The PostgreSQL cluster is started for the run (tests/server/pg_cluster.sh, with fsync on).

#include "bench/Options.h"
#include "BuildSettings.h"
#include "bench/ServerBench.h"
#include "server/game/Card.h"
#include "server/Scripts.h"
#include "server/accounts/Crypto.h"
#include "server/http/GameServer.h"
#include "server/store/Database.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using json = nlohmann::json;

// Index 0 is the short row and 2 the long one. CAPACITY and the rows in placedTurn use the same
// order, so the two arrays must change together.
constexpr const char* ROW_KEYS[] = { "m_shortHand", "m_middleHand", "m_longHand" };
// Together 13 cards, a full hand; the 12 in placedTurn is this sum less one.
constexpr std::size_t CAPACITY[] = { 3, 5, 5 };

struct Options {
    int clients { 32 };
    int seconds { 5 };
    bool sqliteOnly { false };
};

Options parseOptions(int argc, char** argv)
{
    Options options;
    // Takes no value: its presence alone leaves out the PostgreSQL runs.
    options.sqliteOnly = bench::flagOption(argc, argv, "--sqlite-only");
    options.clients = bench::numberOption(argc, argv, "--clients", options.clients);
    options.seconds = bench::numberOption(argc, argv, "--seconds", options.seconds);
    return options;
}

// The built-in "Default" rules with many rounds, so a game lasts.
std::string benchRules()
{
    std::ifstream file(std::string(buildsettings::SOURCE_DIR) + "/data/builtin_scoring_rules.json");
    for (const auto& set : json::parse(file)) {
        if (set["name"] != "Default")
            continue;
        // The rules are JSON text inside a JSON string, so they need a second parse and go back to
        // text for the scoringRules field.
        json rules = json::parse(set["data"].get<std::string>());
        // Matches the "rounds" field that play sends when it creates a game.
        rules["m_rounds"] = 50;
        return rules.dump();
    }
    // play calls this before it starts a thread, so the exception leaves no client running.
    throw std::runtime_error("no Default rules");
}

struct Player {
    std::string id;
    std::string session;
};

// One person's client: a kept-alive connection to each instance, requests spread at random.
class Client {
public:
    // Each client gets its own seed, and the same one in every run, so the order in which it picks
    // instances can be repeated while differing between clients.
    Client(const std::vector<int>& ports, unsigned seed)
        : m_random(seed)
    {
        for (int port : ports) {
            m_connections.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
            m_connections.back()->set_keep_alive(true);
            m_connections.back()->set_tcp_nodelay(true);
            // A request waits up to 30 seconds for data before it is given up and counted as
            // refused.
            m_connections.back()->set_read_timeout(30, 0);
        }
    }

    // Always returns an object: a failed connection or a reply that is not JSON becomes {}.
    // Callers can therefore use value() with a default without checking first. The HTTP status is
    // not looked at.
    json post(const std::string& script, std::vector<std::pair<std::string, std::string>> fields, const Player* who = nullptr)
    {
        fields.emplace_back("key", buildsettings::REQUEST_KEY);
        fields.emplace_back("version", std::to_string(buildsettings::VERSION));
        if (who)
            fields.emplace_back("session", who->session);
        std::string body;
        // Only the values are encoded; names must already be fit for a form body.
        for (const auto& [name, value] : fields)
            body += (body.empty() ? "" : "&") + name + "=" + bench::encode(value);
        // The generator and the connections have no lock, so a Client belongs to one thread.
        auto& connection = *m_connections[m_random() % m_connections.size()];
        auto result = connection.Post(("/tarrowind/" + script).c_str(), body, "application/x-www-form-urlencoded");
        json reply = result ? json::parse(result->body, nullptr, false) : json();
        return reply.is_object() ? reply : json::object();
    }

    // A connection that is refused at the start (the listening queue is short) is tried again.
    Player guest()
    {
        Player player { accounts::randomHex(16), "" };
        const std::string secret = accounts::randomHex(16);
        // Every attempt sends the same id and secret. After 20 attempts without a session the
        // player is returned with an empty one.
        for (int attempt = 0; attempt < 20 && player.session.empty(); ++attempt) {
            json reply = post("createLogin.php", { { "playerID", player.id }, { "password", secret }, { "location", "" },
                                                      { "avatarID", "-1" }, { "alias", "Bench" }, { "email", player.id }, { "guest", "1" } });
            player.session = reply.value("session", "");
        }
        return player;
    }

private:
    std::minstd_rand m_random;
    std::vector<std::unique_ptr<httplib::Client>> m_connections;
};

// The state's game data with the player's dealt cards placed bottom row first.
std::string placedTurn(const json& state, const std::string& player)
{
    json game = json::parse(state.value("gameData", "{}"), nullptr, false);
    // Indexing a missing key adds a null, so a state without this player's hand fails the string
    // test and gives an empty turn, which the caller sends as it is.
    if (!game.is_object() || !game["m_playerHands"][player].is_string())
        return {};
    // The hand is itself JSON text inside the game data. It is parsed here and dumped again at the
    // end, so the server gets the nesting it sent.
    json hand = json::parse(game["m_playerHands"][player].get<std::string>());
    std::vector<std::string> rows[3];
    for (int row = 0; row < 3; ++row)
        rows[row] = server::game::splitCodes(hand.value(ROW_KEYS[row], ""));
    for (const std::string& card : server::game::splitCodes(hand.value("m_playableCards", ""))) {
        // Tries the long row first and takes the first with room. With 5 long, 4 middle and no
        // short cards, three new cards go one to the middle and two to the short row. A card that
        // finds all rows full is left out.
        for (int row = 2; row >= 0; --row) {
            if (rows[row].size() < CAPACITY[row]) {
                // With 12 cards on the rows this one is the 13th and completes the hand; an RR in
                // that place is sent as AS. An RR placed earlier stays RR.
                rows[row].push_back(card == "RR" && rows[0].size() + rows[1].size() + rows[2].size() == 12 ? "AS" : card);
                break;
            }
        }
    }
    for (int row = 0; row < 3; ++row) {
        std::string text;
        for (const auto& card : rows[row])
            text += (text.empty() ? "" : "|") + card;
        hand[ROW_KEYS[row]] = text;
    }
    // The dealt cards are now on the rows; leaving them here as well would list them twice in the
    // turn sent back.
    hand.erase("m_playableCards");
    hand.erase("m_cardOrders");
    game["m_playerHands"][player] = hand.dump();
    return game.dump();
}

// One run's result. turns equals the number of latencies, and failures counts unreadable views as
// well as refused turns.
struct Figures {
    long turns { 0 };
    long failures { 0 };
    double seconds { 0 };
    std::vector<double> latencies;   // milliseconds, of accepted turns
};

// Plays games until the time is up: each client is both players of its own game.
Figures play(const std::vector<int>& ports, const Options& options)
{
    const std::string rules = benchRules();
    std::atomic<bool> running { true };
    std::mutex merge;
    Figures figures;
    std::vector<std::thread> clients;
    // Started before the threads, so creating the guests and the first games is part of the time
    // that turns are divided by.
    const auto start = Clock::now();
    for (int c = 0; c < options.clients; ++c) {
        clients.emplace_back([&, c] {
            Client client(ports, unsigned(c + 1));
            Player a = client.guest();
            Player b = client.guest();
            std::vector<double> latencies;
            long failures = 0;
            std::string gameID;
            while (running) {
                if (gameID.empty()) {
                    // Seconds since the epoch followed by the creator's id, so clients that start
                    // a game in the same second still get different ids.
                    gameID = std::to_string(std::time(nullptr)) + a.id;
                    client.post("createGame.php", { { "playerID", a.id }, { "gameID", gameID }, { "numPlayers", "2" }, { "scoringRules", rules },
                                                      { "rounds", "50" }, { "player2", b.id }, { "player3", "" }, { "player4", "" } },
                        &a);
                    client.post("confirmPlayer.php", { { "playerID", b.id }, { "gameID", gameID } }, &b);
                    // The invited player becomes a, so the two take turns at creating games and
                    // the next id is built on the other one's id.
                    std::swap(a, b);
                }
                json seen = client.post("isItMyTurn.php", { { "gameID", gameID }, { "playerID", a.id }, { "roundID", "1000" } }, &a);
                json game = json::parse(seen.value("gameData", "{}"), nullptr, false);
                if (!game.is_object()) {
                    // The increment stands first so that every failure is counted, even when
                    // BENCH_DEBUG is not set. With the two tests swapped, failures would stay 0 in
                    // a normal run. At most the first two of each client are printed.
                    if (failures++ < 2 && std::getenv("BENCH_DEBUG"))
                        std::cerr << "refused: " << seen.dump() << "\n";
                    // An empty id makes the next pass create a new game.
                    gameID.clear();
                    continue;
                }
                const std::string phase = game.value("m_gameState", "");
                if (phase == "gameDone") {
                    gameID.clear();
                    continue;
                }
                const int roundNumber = game.value("m_round", 0);
                if (phase == "roundDone") {
                    client.post("dealNewRound.php", { { "gameID", gameID }, { "playerID", a.id }, { "roundID", std::to_string(roundNumber) } }, &a);
                    // The loop goes back to read the new round through isItMyTurn.php; the reply
                    // to the deal is not used.
                    continue;
                }
                const bool aMoves = game.value("m_whosTurn", "") == a.id;
                // A reference, not a copy; it holds because a and b are swapped only at the start
                // of a later pass.
                const Player& mover = aMoves ? a : b;
                // The state was read as a, and placedTurn needs the mover's hand, so it is read
                // again as b when b is to move. Unlike the driver in server_scripts.cpp, this loop
                // reads the view before every turn.
                if (!aMoves)
                    seen = client.post("isItMyTurn.php", { { "gameID", gameID }, { "playerID", b.id }, { "roundID", "1000" } }, &b);
                // The views fetched above are not timed, but placedTurn runs inside the call below
                // and so is part of the latency.
                const auto sent = Clock::now();
                json reply = client.post("updateRound.php",
                    { { "gameID", gameID }, { "playerID", mover.id }, { "gameData", placedTurn(seen, mover.id) },
                        { "roundID", std::to_string(roundNumber) } },
                    &mover);
                // Only the number 1 means accepted. A refused turn keeps the game, and the next
                // pass reads its state afresh.
                if (reply.is_object() && reply.value("result", json()) == 1)
                    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                else if (failures++ < 2 && std::getenv("BENCH_DEBUG"))
                    std::cerr << "turn refused: " << reply.dump() << "\n";
            }
            // Reached once per client, after its last request, so the lock does not disturb the
            // measurement.
            std::lock_guard lock(merge);
            figures.latencies.insert(figures.latencies.end(), latencies.begin(), latencies.end());
            figures.failures += failures;
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    running = false;
    for (auto& client : clients)
        client.join();
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.turns = long(figures.latencies.size());
    return figures;
}

// Takes a copy because it sorts. Of 100 values, 0.50 gives index 50, the 51st smallest; of 4
// values, 0.99 gives 3.96, cut to 3, the largest. The cap matters for a fraction of 1, whose index
// would be one past the end.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

// In-process server instances on one database, each with its own connections.
class Instances {
public:
    // A kept-alive connection holds a server thread, and every client keeps one to each instance.
    Instances(const std::string& database, int count, const std::filesystem::path& folder, int threads)
    {
        // The instances start one at a time: each is running before the next one opens the shared
        // database.
        for (int i = 0; i < count; ++i) {
            http::ServerSetup setup;
            setup.config.requestKey = buildsettings::REQUEST_KEY;
            setup.config.passwordSalt = buildsettings::PASSWORD_SALT;
            setup.config.mailFolder = (folder / ("mail" + std::to_string(i))).string();
            // Creating an account hashes a password; so few iterations keep the guests' logins
            // from taking time away from the turns.
            setup.config.pbkdf2Iterations = 2;
            setup.databasePath = database;
            setup.threads = threads;
            server::addAllScripts(setup.scripts, setup.pages);
            // Held by pointer, so the address given to the server stays valid when m_logs grows.
            m_logs.push_back(std::make_unique<std::ostringstream>());
            setup.log = m_logs.back().get();
            m_servers.push_back(std::make_unique<http::GameServer>(setup));
            m_ports.push_back(m_servers.back()->bind("127.0.0.1", 0));
            // Captures the server's address by value. A reference to the element would dangle once
            // a later instance makes m_servers grow.
            m_threads.emplace_back([server = m_servers.back().get()] { server->listen(); });
            while (!m_servers.back()->isRunning())
                std::this_thread::yield();
        }
    }
    // All servers are stopped before any thread is joined, since listen returns only after stop.
    // The logs are read last, when no server thread writes to them any more.
    ~Instances()
    {
        for (auto& server : m_servers)
            server->stop();
        for (auto& thread : m_threads)
            thread.join();
        for (const auto& log : m_logs) {
            std::istringstream lines(log->str());
            for (std::string line; std::getline(lines, line);) {
                if (line.starts_with("error") && std::getenv("BENCH_DEBUG"))
                    std::cerr << line.substr(0, 300) << "\n";
            }
        }
    }
    const std::vector<int>& ports() const { return m_ports; }

private:
    // Each instance's own request log (a stream takes one writer); not what is measured.
    std::vector<std::unique_ptr<std::ostringstream>> m_logs;
    // Declared after m_logs, so the servers are destroyed before the streams they write to.
    std::vector<std::unique_ptr<http::GameServer>> m_servers;
    std::vector<int> m_ports;
    std::vector<std::thread> m_threads;
};

// Returns the command's standard output; its error output still goes to the terminal. A nonzero
// exit status throws, which in main skips the remaining PostgreSQL runs.
std::string run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        if (pclose(pipe) != 0)
            throw std::runtime_error("failed: " + command);
    }
    // The output of the start command is used as a connection string, so the newline at its end
    // must go.
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// Commits per second of a one-row write from one connection: what synchronous = FULL costs.
double commitsPerSecond(const std::string& file, const char* synchronous)
{
    store::Database db(file);
    // SQLite keeps this setting per connection, not in the file, so it is set anew after each
    // open.
    db.execute(std::string("PRAGMA synchronous = ") + synchronous);
    db.execute("CREATE TABLE IF NOT EXISTS t (v INTEGER)");
    const auto start = Clock::now();
    int commits = 0;
    // Every insert is a transaction of its own, so each pass pays for one full commit. Several
    // inserts in one transaction would hide that cost.
    while (Clock::now() - start < std::chrono::seconds(2)) {
        store::Transaction transaction(db);
        db.query("INSERT INTO t (v) VALUES (?)", commits).run();
        transaction.commit();
        ++commits;
    }
    return commits / std::chrono::duration<double>(Clock::now() - start).count();
}

}

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("tarrowind-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string script = std::string(buildsettings::SOURCE_DIR) + "/tests/server/pg_cluster.sh";
    const std::string cluster = (folder / "pg").string();
    struct Row {
        std::string name;
        Figures figures;
    };
    std::vector<Row> rows;
    try {
        // Jumps to the handler below, which prints the option as the reason and, as no cluster was
        // started, does not try to stop one.
        if (options.sqliteOnly)
            throw std::runtime_error("--sqlite-only");
        const std::string admin = run(script + " start " + cluster + " durable");
        for (int count = 1; count <= 3; ++count) {
            const std::string name = "bench" + std::to_string(count);
            // Every instance count gets its own new database, so no run is slowed by the games of
            // the one before.
            store::Database(admin).execute("CREATE DATABASE " + name);
            // Swaps the database name and keeps the rest: "A/postgres?B" becomes "A/bench2?B" for
            // two instances. This relies on the first question mark being the one after /postgres.
            const std::string database = admin.substr(0, admin.find("/postgres?")) + "/" + name + admin.substr(admin.find('?'));
            // Each client keeps a connection to every instance, so each server needs a thread for
            // all of them, not a share: 32 clients give 36 threads per instance. The object goes
            // at the end of the pass, so the servers are down before the cluster stops.
            Instances instances(database, count, folder, options.clients + 4);
            rows.push_back({ "PostgreSQL, " + std::to_string(count) + " instance" + (count > 1 ? "s" : ""), play(instances.ports(), options) });
        }
        run(script + " stop " + cluster);
    } catch (const std::exception& failure) {
        std::cerr << "PostgreSQL runs skipped: " << failure.what() << "\n";
        // A run that fails halfway leaves the cluster up, so it is stopped here. The rows already
        // finished stay in the table.
        if (!options.sqliteOnly)
            std::system((script + " stop " + cluster).c_str());
    }
    {
        // In a block of its own so that the server is stopped before the commit measurement
        // starts, which would otherwise share the machine with it.
        Instances instances((folder / "bench.db").string(), 1, folder, options.clients + 4);
        rows.push_back({ "SQLite, 1 instance", play(instances.ports(), options) });
    }

    std::printf("Turns (updateRound.php) of real games, %d clients, %d s each, requests to random instances\n", options.clients,
        options.seconds);
    std::printf("%-26s %12s %10s %10s %10s\n", "", "turns/s", "p50 ms", "p99 ms", "failed");
    for (const Row& row : rows) {
        std::printf("%-26s %12.0f %10.2f %10.2f %10ld\n", row.name.c_str(), double(row.figures.turns) / row.figures.seconds,
            percentile(row.figures.latencies, 0.50), percentile(row.figures.latencies, 0.99), row.figures.failures);
    }
    // A file apart from bench.db. Both calls use it, so the second one adds to the rows of the
    // first.
    const std::string commits = (folder / "commits.db").string();
    const double full = commitsPerSecond(commits, "FULL");
    const double normal = commitsPerSecond(commits, "NORMAL");
    // Below 1 means that durable commits are slower: 400 against 2000 commits/s prints 0.20x.
    std::printf("\nSQLite commits/s from one connection: synchronous FULL (durable) %.0f, NORMAL %.0f (%.2fx)\n", full, normal,
        normal > 0 ? full / normal : 0.0);
    std::filesystem::remove_all(folder);
    return 0;
}
