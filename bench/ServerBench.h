/*
 * Runs a game server inside the benchmark process and talks to it as players would, with form
 * posts over loopback. A driver makes a TempFolder, builds the settings from it, starts a
 * RunningServer and gives its port to one or more Clients. createGuest yields a Player whose
 * session goes with later posts; gameDataOf unpacks a reply and plainTurn turns it into the next
 * move to send. A folder that holds the server's database must be declared before the server, so
 * that it is removed only after the server has stopped.
 */
#pragma once
// What the server load drivers share: a Release server in this process on a temporary database,
// clients that speak the protocol over kept-alive loopback connections, guests, turns made from a
// player's view, and latency figures.

#include "BuildSettings.h"
#include "server/accounts/Crypto.h"
#include "server/http/Config.h"
#include "server/Scripts.h"
#include "server/http/GameServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

using Fields = std::vector<std::pair<std::string, std::string>>;

inline std::string encode(const std::string& text)
{
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    // Bytes are read as unsigned because std::isalnum is undefined for negative values and the
    // shifts below index HEX. A space becomes %20, and a two-byte UTF-8 letter becomes two
    // escapes.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

// Only the values are encoded; the names go in as they are, so they must need no escaping.
inline std::string body(const Fields& fields)
{
    std::string text;
    for (const auto& [name, value] : fields)
        text += (text.empty() ? "" : "&") + name + "=" + encode(value);
    return text;
}

// A temporary folder removed with the object.
class TempFolder {
public:
    // The random suffix keeps benchmarks running at the same time out of each other's folders.
    TempFolder()
        : m_path(std::filesystem::temp_directory_path() / ("tarrowind-bench-" + accounts::randomHex(6)))
    {
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline http::Config benchConfig(const std::filesystem::path& folder)
{
    http::Config config = http::builtinConfig();
    config.pbkdf2Iterations = 1000; // guests are made by the thousand; PBKDF2 is not what is measured
    // Mail lands inside the temporary folder and disappears with it.
    config.mailFolder = (folder / "mail").string();
    return config;
}

// The server on its own thread, on a free port.
class RunningServer {
public:
    RunningServer(const http::Config& config, const std::string& databasePath, int threads)
    {
        http::ServerSetup setup;
        setup.config = config;
        setup.databasePath = databasePath;
        // The server keeps a pointer to this stream, so m_quiet is declared before m_server and
        // therefore destroyed after it.
        setup.log = &m_quiet;
        setup.threads = threads;
        server::addAllScripts(setup.scripts, setup.pages);
        m_server = std::make_unique<http::GameServer>(setup);
        // Port 0 lets the system pick a free one. Binding happens before the thread starts, so the
        // port is known once the constructor returns.
        m_port = m_server->bind("127.0.0.1", 0);
        m_thread = std::thread([this] { m_server->listen(); });
        // Waiting here means clients can connect at once, and the destructor does not call stop
        // before the server is listening.
        while (!m_server->isRunning())
            std::this_thread::yield();
    }
    ~RunningServer()
    {
        // Stopping comes first so that listen returns and the join can finish. Destroying a thread
        // that is still joinable would end the program.
        m_server->stop();
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    std::ostringstream m_quiet;
    std::unique_ptr<http::GameServer> m_server;
    std::thread m_thread;
    int m_port { 0 };
};

struct Player {
    std::string id;
    std::string session;
};

// One kept-alive connection.
class Client {
public:
    Client(int port, std::string key)
        : m_http("127.0.0.1", port)
        , m_key(std::move(key))
    {
        m_http.set_keep_alive(true);
        m_http.set_tcp_nodelay(true); // as the app's libcurl; otherwise each body waits for a delayed ACK
        m_http.set_read_timeout(60, 0);
    }

    std::string postRaw(const std::string& path, const std::string& text)
    {
        auto result = m_http.Post(path.c_str(), text, "application/x-www-form-urlencoded");
        // A failed connection and any status other than 200 both come back as an empty string, so
        // callers cannot tell them apart.
        return result && result->status == 200 ? result->body : std::string();
    }

    nlohmann::json post(const std::string& script, Fields fields, const Player* as = nullptr)
    {
        // The fields are taken by value, so the key, version and session are added to a copy and
        // the caller's list can be reused.
        fields.emplace_back("key", m_key);
        fields.emplace_back("version", "217");
        if (as)
            fields.emplace_back("session", as->session);
        // Parsing is told not to throw: an empty or malformed reply gives a discarded value, for
        // which is_object is false.
        return nlohmann::json::parse(postRaw("/tarrowind/" + script, body(fields)), nullptr, false);
    }

    Player createGuest(const std::string& alias)
    {
        Player guest { accounts::randomHex(16), "" };
        // The password is random and not kept, so the guest can act only through the session
        // returned here.
        nlohmann::json reply = post("createLogin.php",
            { { "playerID", guest.id }, { "password", accounts::randomHex(16) }, { "location", "" },
                { "avatarID", "-1" }, { "alias", alias }, { "email", guest.id }, { "guest", "1" } });
        // When the request fails the session stays empty, which is how a caller can notice it.
        if (reply.is_object())
            guest.session = reply.value("session", "");
        return guest;
    }

    const std::string& key() const { return m_key; }

private:
    httplib::Client m_http;
    std::string m_key;
};

// A built-in rules text with its number of rounds changed.
inline std::string builtInRules(const std::string& name, int rounds)
{
    std::ifstream file(std::string(buildsettings::SOURCE_DIR) + "/data/builtin_scoring_rules.json");
    const nlohmann::json sets = nlohmann::json::parse(file);
    for (const auto& set : sets) {
        if (set["name"] != name)
            continue;
        std::string text = set["data"];
        const std::string roundsKey = "\"m_rounds\":";
        // The rules are themselves JSON held in a string, and the number is replaced as text, up
        // to the next comma: "m_rounds":5, becomes "m_rounds":1000, for 1000 rounds. The key must
        // be written without a space after the colon and must not be the last entry.
        const std::size_t at = text.find(roundsKey) + roundsKey.size();
        text.replace(at, text.find(',', at) - at, std::to_string(rounds));
        return text;
    }
    return "{}";
}

inline nlohmann::json gameDataOf(const nlohmann::json& roundState)
{
    if (!roundState.is_object() || !roundState.contains("gameData"))
        return nlohmann::json::object();
    // gameData is a string that contains JSON, so it needs a parse of its own. Missing data gives
    // an empty object, malformed data a discarded value.
    return nlohmann::json::parse(roundState["gameData"].get<std::string>(), nullptr, false);
}

inline std::vector<std::string> splitCards(const std::string& text)
{
    std::vector<std::string> codes;
    std::stringstream in(text);
    std::string code;
    while (std::getline(in, code, '|')) {
        // Empty pieces are dropped, so an empty text gives no cards rather than one blank card.
        if (!code.empty())
            codes.push_back(code);
    }
    return codes;
}

inline std::string joinCards(const std::vector<std::string>& codes)
{
    std::string text;
    for (const std::string& code : codes)
        text += (text.empty() ? "" : "|") + code;
    return text;
}

// The gameData of the player's turn: the dealt cards placed bottom row first, then middle, then
// top (no discard, no joker: the rules measured have neither).
inline std::string plainTurn(const nlohmann::json& game, const std::string& player)
{
    static const char* ROWS[] = { "m_shortHand", "m_middleHand", "m_longHand" };
    static const std::array<std::size_t, 3> CAPACITY { 3, 5, 5 };
    nlohmann::json copy = game;
    // Each player's hand is again JSON inside a string, which is why it is parsed here and dumped
    // back before the whole game is.
    nlohmann::json hand = nlohmann::json::parse(copy["m_playerHands"][player].get<std::string>());
    std::array<std::vector<std::string>, 3> rows;
    for (int row = 0; row < 3; ++row)
        rows[row] = splitCards(hand.value(ROWS[row], ""));
    for (const std::string& card : splitCards(hand.value("m_playableCards", ""))) {
        // Each card goes to the lowest row with room: five cards on an empty board all go to the
        // bottom, the next five to the middle.
        for (int row = 2; row >= 0; --row) {
            if (rows[row].size() < CAPACITY[row]) {
                rows[row].push_back(card);
                break;
            }
        }
    }
    for (int row = 0; row < 3; ++row)
        hand[ROWS[row]] = joinCards(rows[row]);
    // The dealt cards now lie in the rows, so the list of playable cards is taken out of what is
    // sent.
    hand.erase("m_playableCards");
    hand.erase("m_cardOrders");
    copy["m_playerHands"][player] = hand.dump();
    return copy.dump();
}

// Ids counted down from an hour before the program started, so none repeats while the clock moves.
inline std::string newGameID(const Player& creator, int& made)
{
    static const std::time_t base = std::time(nullptr) - 3600;
    // The caller's counter moves on with each id, so one creator's games must share one counter.
    // Appending the creator's id keeps different players' games apart.
    return std::to_string(base - made++) + creator.id;
}

// p-th percentile of the samples, in milliseconds.
inline double percentile(std::vector<double> samples, double p)
{
    // The samples are a copy, so sorting leaves the caller's order alone. With no samples the
    // result is 0.
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // For 200 samples the 99th percentile is index 198. The 100th would be index 200, past the
    // end, and is held to 199.
    std::size_t at = std::min(samples.size() - 1, std::size_t(p / 100.0 * double(samples.size())));
    return samples[at];
}

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}
