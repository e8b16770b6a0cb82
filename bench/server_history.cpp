// How the lists and boards cost with history: the games lists, the opponents list and the weekly
// boards for a player with 5 and a player with 500 finished games among 5,000 players, and the
// weekly and lifetime boards among 5,000 players and among 50, and among 5,000 whose every game was a
// tie (so that the hundredth row of a board ties with thousands). Each figure is the median time of
// one request (one client, kept alive), printed with the ratio of the two cases.
//
// The history is made from two real games played through the server (one finished and moved on
// from, one under way), copied under other players and ids into a database at the first schema
// steps; the server then brings that database up to date as it would an existing one.
// Options: --repeat N (requests per figure, default 200).

#include "bench/Options.h"
#include "bench/ServerBench.h"
#include "server/store/Database.h"
#include "server/store/Migrations.h"

#include <cstdlib>
#include <iostream>
#include <random>

namespace {

using bench::Client;
using bench::Player;

// Histories are built at this step, so the measured server has to run the remaining steps over the
// copied rows; main prints how long that takes for the big one.
constexpr int FIRST_SCHEMA_STEPS = 5; // the steps before the records kept as running totals

// What playTemplates leaves behind for the histories: the ids to look for in the template
// database, and the logins under which the requests are later measured.
struct Template {
    Player first; // creator
    Player second;
    std::string finishedGame;
    std::string runningGame;
    Player busy;   // the players measured, copied into each history
    Player casual;
};

// Both players play until the game is over; either deals.
void playGame(Client& client, const Player& a, const Player& b, const std::string& gameID)
{
    // A step is one deal or one turn. The cap turns a game that makes no progress into an error
    // instead of an endless loop.
    for (int step = 0; step < 200; ++step) {
        nlohmann::json state = client.post("isItMyTurn.php", { { "gameID", gameID }, { "playerID", a.id }, { "roundID", "1000" } }, &a);
        const nlohmann::json game = bench::gameDataOf(state);
        const std::string phase = game.value("m_gameState", "");
        const int round = game.value("m_round", 1);
        if (phase == "gameDone")
            return;
        if (phase == "roundDone") {
            client.post("dealNewRound.php", { { "gameID", gameID }, { "playerID", a.id }, { "roundID", std::to_string(round) } }, &a);
            continue;
        }
        // The state is first asked for as `a`. Once the mover is known it is fetched again under
        // the mover's own id, and the turn is built from that reply.
        const Player& mover = game.value("m_whosTurn", "") == a.id ? a : b;
        state = client.post("isItMyTurn.php", { { "gameID", gameID }, { "playerID", mover.id }, { "roundID", "1000" } }, &mover);
        client.post("updateRound.php",
            { { "gameID", gameID }, { "playerID", mover.id }, { "gameData", bench::plainTurn(bench::gameDataOf(state), mover.id) },
                { "roundID", std::to_string(round) } },
            &mover);
    }
    std::cerr << "the template game did not end\n";
    std::exit(1);
}

// Creates a two-round game and has the invited player confirm it, which needs the game to exist.
// `made` is the running number passed to newGameID, so one counter should serve all games of a
// run.
std::string startGame(Client& client, const Player& creator, const Player& invited, const std::string& rules, int& made)
{
    const std::string gameID = bench::newGameID(creator, made);
    client.post("createGame.php",
        { { "playerID", creator.id }, { "gameID", gameID }, { "numPlayers", "2" }, { "scoringRules", rules }, { "rounds", "2" },
            { "player2", invited.id }, { "player3", "" }, { "player4", "" } },
        &creator);
    client.post("confirmPlayer.php", { { "playerID", invited.id }, { "gameID", gameID } }, &invited);
    return gameID;
}

// Plays the games through a server that lives only in this function, so it is gone before the
// histories attach its database. The round count of 2 has to agree between the rules here and the
// game made by startGame.
Template playTemplates(const http::Config& config, const std::string& databasePath)
{
    bench::RunningServer server(config, databasePath, 8);
    Client client(server.port(), config.requestKey);
    Template made;
    made.first = client.createGuest("Template A");
    made.second = client.createGuest("Template B");
    // These two play no template game. They are created here to obtain accounts and sessions,
    // which each history copies so that the same logins work in every one.
    made.busy = client.createGuest("Busy");
    made.casual = client.createGuest("Casual");
    const std::string rules = bench::builtInRules("Default", 2);
    int games = 0;
    made.finishedGame = startGame(client, made.first, made.second, rules, games);
    playGame(client, made.first, made.second, made.finishedGame);
    // Both players move on to round 3, one past the last, so the copied game_players rows carry
    // that state.
    for (const Player* player : { &made.first, &made.second })
        client.post("incrementRound.php", { { "gameID", made.finishedGame }, { "playerID", player->id }, { "roundID", "3" } }, player);
    // This game is left after a single turn by its creator, so its copies are under way in round
    // 1.
    made.runningGame = startGame(client, made.first, made.second, rules, games);
    nlohmann::json state = client.post("isItMyTurn.php",
        { { "gameID", made.runningGame }, { "playerID", made.first.id }, { "roundID", "1" } }, &made.first);
    client.post("updateRound.php",
        { { "gameID", made.runningGame }, { "playerID", made.first.id },
            { "gameData", bench::plainTurn(bench::gameDataOf(state), made.first.id) }, { "roundID", "1" } },
        &made.first);
    return made;
}

// Copies the template games under new players and ids.
class History {
public:
    History(const std::string& path, const std::string& templatePath, const Template& source, bool everyGameTied)
        : m_db(path)
        , m_source(source)
        , m_tied(everyGameTied)
    {
        // The tables must exist before rows can be copied into them, so the early steps run before
        // the template is attached.
        std::vector<store::Migration> first(store::migrations().begin(), store::migrations().begin() + FIRST_SCHEMA_STEPS);
        store::migrate(m_db, first);
        m_db.execute("ATTACH DATABASE '" + templatePath + "' AS t");
        // One transaction spans all the copying, which spares a commit to disk for each of the
        // many thousand inserts.
        m_db.execute("BEGIN");
        for (const Player* player : { &source.busy, &source.casual }) {
            // SELECT * copies by position, so accounts and sessions need the same columns in the
            // same order here and in the template, although the template has been through all
            // schema steps.
            m_db.query("INSERT INTO accounts SELECT * FROM t.accounts WHERE player_id = ?", player->id).run();
            m_db.query("INSERT INTO sessions SELECT * FROM t.sessions WHERE player_id = ?", player->id).run();
        }
    }

    // Clones the first template player's account under a fresh random id, which fills three
    // columns, with a name such as "Player 12". No session is copied, so these players only appear
    // in others' lists and on the boards.
    std::string addPlayer(int number)
    {
        const std::string id = accounts::randomHex(16);
        m_db.query("INSERT INTO accounts SELECT ?1, kind, ?1, ?1, ?2, location, avatar, password_hash, confirmed, reset_password, created_at "
                   "FROM t.accounts WHERE player_id = ?3",
                id, "Player " + std::to_string(number), m_source.first.id)
            .run();
        return id;
    }

    // The game `from` again, `first` in the creator's part and `second` in the other.
    void copyGame(const std::string& from, const std::string& first, const std::string& second)
    {
        const int n = m_games++;
        // The number falls by one with each copy, so two games with the same creator still get
        // different ids.
        const std::string id = std::to_string(m_madeAt - 7200 - n) + first;
        // Here ?5 and ?6 are the template's players and ?2 and ?3 their replacements, so a win
        // passes to whoever takes the winner's part. The tie case has to come first, and it asks
        // for a winner to be set: a game under way has NULL there, matches no case and keeps NULL.
        // Times move back by n % 3600 seconds, so copy 3601 is shifted by 1 second and all copies
        // fall within an hour.
        m_db.query("INSERT INTO games SELECT ?1, ?2, ?3, scoring_data, rounds, status, current_round, "
                   "CASE WHEN winner IS NOT NULL AND ?8 THEN 'TIE' WHEN winner = ?5 THEN ?2 WHEN winner = ?6 THEN ?3 "
                   "ELSE winner END, quit_by, created_at - ?7, last_played_at - ?7, finished_at - ?7 "
                   "FROM t.games WHERE game_id = ?4",
                id, first, second, from, m_source.first.id, m_source.second.id, n % 3600, m_tied)
            .run();
        // The template's two rows become two rows here: the creator's goes to `first`, and the
        // other to `second`.
        m_db.query("INSERT INTO game_players SELECT ?1, CASE player_id WHEN ?2 THEN ?3 ELSE ?4 END, moved_on, last_turn_at - ?6 "
                   "FROM t.game_players WHERE game_id = ?5",
                id, m_source.first.id, first, second, from, n % 3600)
            .run();
        // Ids also stand inside the stored texts, so they are replaced there too. The game id is
        // replaced innermost and therefore first: should it contain a player's id, replacing the
        // player first would keep it from being found.
        m_db.query("INSERT INTO rounds SELECT ?1, round, seed, "
                   "replace(replace(replace(game_data, ?4, ?1), ?2, ?5), ?3, ?6), "
                   "replace(replace(score_detail, ?2, ?5), ?3, ?6), scored_at - ?7 FROM t.rounds WHERE game_id = ?4",
                id, m_source.first.id, m_source.second.id, from, first, second, n % 3600)
            .run();
    }

    // Has to be called after the last copy, since without the commit the copied rows are lost when
    // the database closes. The detach follows the commit because SQLite refuses to detach a
    // database that an open transaction is still using.
    void finish()
    {
        m_db.execute("COMMIT");
        m_db.execute("DETACH DATABASE t");
    }

private:
    store::Database m_db;
    // Only a reference is kept, so the template must outlive the history.
    const Template& m_source;
    const bool m_tied;
    int m_games { 0 };
    // Read once, so the ids and their order depend on the counter alone and not on how long the
    // copying takes.
    const std::int64_t m_madeAt { std::time(nullptr) };
};

// `players` players, each in about six finished games and one under way with others; `busy` has
// `busyGames` finished games against five regular opponents and `casual` five, each against
// another; both have three games under way.
void makeHistory(const std::string& path, const std::string& templatePath, const Template& source, int players, int busyGames,
    bool everyGameTied = false)
{
    History history(path, templatePath, source, everyGameTied);
    // With a fixed seed, equal player counts give the same pairings in each run, so the big and
    // tied histories differ in their results and not in who meets whom up to the last shared draw.
    // The player ids themselves are random.
    std::mt19937 random(7);
    std::vector<std::string> others;
    // `busy` and `casual` make up the other two players. The fixed picks below reach others[15],
    // so at least 18 players are needed.
    for (int i = 0; i < players - 2; ++i)
        others.push_back(history.addPlayer(i));
    auto pick = [&] { return others[random() % others.size()]; };
    auto play = [&](const std::string& a, const std::string& b) {
        // Who takes the template's winning part is drawn, so records differ.
        if (random() % 2)
            history.copyGame(source.finishedGame, a, b);
        else
            history.copyGame(source.finishedGame, b, a);
    };
    for (std::size_t i = 0; i < others.size(); ++i) {
        // Each player starts three games and is drawn for about three more. Drawing oneself skips
        // the game, so a few players have fewer.
        for (int game = 0; game < 3; ++game) {
            std::string opponent = pick();
            if (opponent != others[i])
                play(others[i], opponent);
        }
        // The offset runs from 1 to size - 1, so a player never meets themselves: with 48 others,
        // player 47 gets 0 for the smallest offset and 46 for the largest.
        const std::string partner = others[(i + 1 + random() % (others.size() - 1)) % others.size()];
        // Every second player starts a game for two, which comes to one game under way per player
        // on average.
        if (i % 2 == 0)
            history.copyGame(source.runningGame, others[i], partner);
    }
    // Spreads the games evenly over the first five players: 500 games are 100 against each, 5
    // games one against each.
    for (int game = 0; game < busyGames; ++game)
        play(source.busy.id, others[game % 5]);
    // Separate ranges, 5 to 9 here and 10 to 15 below, keep these opponents apart from the five
    // regular ones.
    for (int game = 0; game < 5; ++game)
        play(source.casual.id, others[5 + game]);
    for (int game = 0; game < 3; ++game) {
        history.copyGame(source.runningGame, source.busy.id, others[10 + game]);
        history.copyGame(source.runningGame, source.casual.id, others[13 + game]);
    }
    history.finish();
}

// `name` is the printed label, kept apart from `script` because both weekly boards ask the same
// script with different fields.
struct Request {
    std::string name;
    std::string script;
    bench::Fields fields;
};

// Times the whole exchange as the client sees it, including reading the reply as JSON. The median
// keeps a few slow samples, such as the first on a cold cache, from moving the figure.
double medianMilliseconds(Client& client, const Request& request, const Player& as, int repeat)
{
    std::vector<double> samples;
    for (int i = 0; i < repeat; ++i) {
        const auto start = bench::Clock::now();
        const nlohmann::json reply = client.post(request.script, request.fields, &as);
        samples.push_back(bench::millisecondsSince(start));
        // A refusal could be answered faster than the real work, so it ends the run rather than
        // entering the figures. The object test comes first because value() throws on other JSON
        // types, and a reply may be a list.
        if (reply.is_discarded() || (reply.is_object() && reply.value("relogin", false))) {
            std::cerr << request.name << " was refused\n";
            std::exit(1);
        }
    }
    return bench::percentile(samples, 50);
}

// The order must not depend on the player, since main pairs the two players' requests by index and
// prints them on one row.
std::vector<Request> listRequests(const Player& player)
{
    return {
        { "getListOfGames.php", "getListOfGames.php", { { "playerID", player.id } } },
        { "getYourTurnGames.php", "getYourTurnGames.php", { { "playerID", player.id } } },
        { "getAliases.php", "getAliases.php", { { "playerID", player.id } } },
        { "getOpponents.php", "getOpponents.php", { { "playerID", player.id }, { "sort", "0" } } },
        { "weekly win board", "getWeeklyLeaderboard.php",
            { { "lastWeek", "0" }, { "pineapple", "0" }, { "jokers", "0" }, { "pointsPerRound", "0" } } },
        { "weekly points board", "getWeeklyLeaderboard.php",
            { { "lastWeek", "0" }, { "pineapple", "0" }, { "jokers", "0" }, { "pointsPerRound", "1" } } },
    };
}

// No field names a player, so the same requests can be put to databases of different sizes.
std::vector<Request> boardRequests()
{
    return {
        { "lifetime board", "getLeaderboard.php", {} },
        { "weekly win board", "getWeeklyLeaderboard.php",
            { { "lastWeek", "0" }, { "pineapple", "0" }, { "jokers", "0" }, { "pointsPerRound", "0" } } },
        { "weekly points board", "getWeeklyLeaderboard.php",
            { { "lastWeek", "0" }, { "pineapple", "0" }, { "jokers", "0" }, { "pointsPerRound", "1" } } },
    };
}

}

int main(int argc, char** argv)
{
    const int repeat = bench::numberOption(argc, argv, "--repeat", 200);

    // Declared before the servers so that it is destroyed after them, as their databases lie in
    // it.
    bench::TempFolder folder;
    const http::Config config = bench::benchConfig(folder.path());
    const std::string templatePath = (folder.path() / "template.db").string();
    const Template source = playTemplates(config, templatePath);
    const std::string bigPath = (folder.path() / "big.db").string();
    const std::string smallPath = (folder.path() / "small.db").string();
    const std::string tiedPath = (folder.path() / "tied.db").string();
    const auto madeAt = bench::Clock::now();
    makeHistory(bigPath, templatePath, source, 5000, 500);
    makeHistory(smallPath, templatePath, source, 50, 5);
    makeHistory(tiedPath, templatePath, source, 5000, 500, true);
    std::printf("histories made in %.1f s\n", bench::millisecondsSince(madeAt) / 1000);

    std::printf("median ms of one request, %d requests each\n", repeat);
    {
        // Started before the server is constructed, so the time covers the remaining schema steps.
        const auto startedAt = bench::Clock::now();
        bench::RunningServer server(config, bigPath, 8);
        std::printf("among 5,000 players (schema brought up to date in %.1f s)\n", bench::millisecondsSince(startedAt) / 1000);
        Client client(server.port(), config.requestKey);
        std::printf("  %-22s %12s %12s %8s\n", "request", "5 games", "500 games", "ratio");
        const auto casual = listRequests(source.casual);
        const auto busy = listRequests(source.busy);
        for (std::size_t i = 0; i < casual.size(); ++i) {
            const double few = medianMilliseconds(client, casual[i], source.casual, repeat);
            const double many = medianMilliseconds(client, busy[i], source.busy, repeat);
            // A ratio near 1 means the request does not grow with the player's own history; 0.400
            // ms against 0.600 ms prints as 1.50x.
            std::printf("  %-22s %12.3f %12.3f %7.2fx\n", casual[i].name.c_str(), few, many, many / few);
        }
    }
    // The small and tied figures are gathered first and printed later beside the big ones. Each
    // server has its own block, so it is gone before the next starts and only one runs during a
    // measurement.
    std::vector<double> small;
    {
        bench::RunningServer server(config, smallPath, 8);
        Client client(server.port(), config.requestKey);
        for (const Request& request : boardRequests())
            small.push_back(medianMilliseconds(client, request, source.casual, repeat));
    }
    std::vector<double> tied;
    {
        bench::RunningServer server(config, tiedPath, 8);
        Client client(server.port(), config.requestKey);
        for (const Request& request : boardRequests())
            tied.push_back(medianMilliseconds(client, request, source.casual, repeat));
    }
    {
        // This database was brought up to date in the first block, so the server finds the schema
        // current.
        bench::RunningServer server(config, bigPath, 8);
        Client client(server.port(), config.requestKey);
        std::printf("boards\n  %-22s %12s %12s %8s %12s %8s\n", "request", "50 players", "5,000", "ratio", "5,000 tied",
            "ratio");
        const auto requests = boardRequests();
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const double big = medianMilliseconds(client, requests[i], source.casual, repeat);
            // Both ratios are taken against the 50-player case. The three sets of figures line up
            // by index because each comes from boardRequests in the same order.
            std::printf("  %-22s %12.3f %12.3f %7.2fx %12.3f %7.2fx\n", requests[i].name.c_str(), small[i], big,
                big / small[i], tied[i], tied[i] / small[i]);
        }
    }
    return 0;
}
