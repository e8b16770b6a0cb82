// Several server instances on one PostgreSQL database over time: what one player meets when the
// requests land on any instance, when the database restarts under them, and when the clock moves.

#include "tests/server/PlayTestSupport.h"
#include "tests/server/SocialTestSupport.h"

#include "server/accounts/Crypto.h"
#include "server/accounts/MailSender.h"
#include "server/store/Database.h"
#include "tests/support/TestRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace servertest {
namespace {

// These tests run several game servers over one database and check that players get what a single
// server would give them. Some start separate server processes, others use two servers in this
// process whose clocks are set apart, and the last puts a small mail relay beside one server. Most
// send requests from several threads, join them, and then read the stored state back, because a
// lost or doubled write need not show in any single reply. Tests that depend on PostgreSQL
// connections, locks or restarts skip themselves on the other engine.
constexpr int INSTANCES = 3;
constexpr int REQUESTS_AT_ONCE = 24; // more than an instance's threads, so every connection serves one

// What a PostgreSQL restart leaves the servers of a database: every connection they held was closed.
void endConnectionsTo(const std::string& location)
{
    store::Database admin(location);
    // Limits the query to this database and leaves out the admin connection itself, which would
    // otherwise end its own session and could not count the rest.
    const char* const others = "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()";
    admin.query(std::string("SELECT pg_terminate_backend(pid) ") + others).run();
    // pg_terminate_backend signals a backend and does not wait for it to exit, so the count is
    // polled, for at most 500 waits of 10 ms, about five seconds.
    for (int wait = 0; wait < 500; ++wait) {
        auto left = admin.query(std::string("SELECT COUNT(*) ") + others);
        if (left.step() && left.integer(0) == 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // FAIL records the failure and returns from this function alone; the calling test carries on.
    FAIL() << "the connections did not end";
}

class SharedDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here also keeps the test body from running, which matters because m_servers stays
        // empty and instance() would then divide by zero.
        if (!TestDatabase::onPostgres())
            GTEST_SKIP() << "several instances share a PostgreSQL database";
        for (int i = 0; i < INSTANCES; ++i) {
            // Each process gets a folder of its own; the database location is the one thing they
            // are all given in common.
            const std::filesystem::path own = m_folder.path() / ("instance" + std::to_string(i));
            std::filesystem::create_directories(own);
            m_servers.push_back(std::make_unique<ServerProcess>(own, m_database.location()));
        }
    }

    // The index wraps round, so with three instances request 4 goes to instance 1.
    const ServerClient& instance(std::size_t i) const { return m_servers[i % m_servers.size()]->client(); }

    void dropEveryConnection() { endConnectionsTo(m_database.location()); }

    // The same request sent at once through every instance, many times over; the replies.
    std::vector<nlohmann::json> atOnce(const std::function<nlohmann::json(const ServerClient&, int)>& request)
    {
        // Sized before any thread starts: each sender writes its own element, so no lock is needed
        // and nothing may resize the vector meanwhile. There are 3 * 24 = 72 replies, 24 from each
        // instance.
        std::vector<nlohmann::json> replies(std::size_t(INSTANCES * REQUESTS_AT_ONCE));
        std::vector<std::thread> senders;
        for (std::size_t i = 0; i < replies.size(); ++i)
            senders.emplace_back([&, i] { replies[i] = request(instance(i), int(i)); });
        // The replies may be read only after every sender has finished; a thread still joinable
        // when destroyed would also end the program.
        for (std::thread& sender : senders)
            sender.join();
        return replies;
    }

    // The order matters: the database is built from the folder's path, and members are destroyed
    // in reverse, so the servers go before the database and the folder they use.
    TemporaryFolder m_folder;
    TestDatabase m_database { m_folder.path() };
    std::vector<std::unique_ptr<ServerProcess>> m_servers;
};

TEST_F(SharedDatabaseTest, RequestsRightAfterTheDatabaseDroppedItsConnectionsAreAnswered)
{
    const Login ann = instance(0).createGuest();
    const Login bob = instance(1).createGuest();
    auto readList = [&](const ServerClient& server, int) {
        return server.postAs(ann, "getGames.php", { { "playerID", ann.playerID } });
    };
    // Counted from many threads, and over both rounds of writing: 72 messages before the
    // connections drop and 72 after, so 144 in the end.
    std::atomic<int> sent { 0 };
    auto sendChat = [&](const ServerClient& server, int i) {
        ++sent;
        return server.postAs(ann, "createChat.php",
            { { "fromPlayerID", ann.playerID }, { "toPlayerID", bob.playerID }, { "messageID", newPlayerID() },
                { "message", "hello " + std::to_string(i) } });
    };
    // Wrapping both lambdas in std::function gives the two pairs one type, without which they
    // could not share this list.
    for (const auto& [what, request] : { std::pair { "reading", std::function(readList) }, std::pair { "writing", std::function(sendChat) } }) {
        atOnce(request); // every instance's connections are open
        dropEveryConnection();
        for (const nlohmann::json& reply : atOnce(request)) {
            // A refusal is an object with a message and result false. The is_object test comes
            // first because value() throws on an array, which is what a list of games is.
            EXPECT_FALSE(reply.is_object() && reply.contains("message") && reply.value("result", true) == false)
                << what << ": " << reply.dump();
        }
    }
    // Read through the third instance. A message lost with its connection would make the count too
    // small, and one written again after a retry would make it too large.
    const nlohmann::json conversation = instance(2).postAs(ann, "getChatBetween.php",
        { { "fromPlayerID", ann.playerID }, { "toPlayerID", bob.playerID } });
    EXPECT_EQ(conversation["chat"].size(), std::size_t(sent.load())) << "every message sent was stored once";
}

// Two server instances in this process on one database (either engine), each with a clock of its own.
class TwoClocksTest : public ::testing::Test {
protected:
    // Gives a setup function that points another server at the first one's database. It keeps a
    // reference, so the first server must still exist when the function runs.
    static std::function<void(http::ServerSetup&)> sharing(TestServer& first)
    {
        return [&first](http::ServerSetup& setup) { setup.databasePath = first.databasePath(); };
    }

    // Must be declared before m_second, whose construction asks it for the database path.
    TestServer m_first;
    TestServer m_second { sharing(m_first) };
};

TEST_F(TwoClocksTest, AConversationReadsInTheOrderItWasSentWhateverTheClocksSay)
{
    constexpr std::int64_t NOON = 1615118400; // 2021-03-07 12:00:00 UTC
    const Login ann = m_first.createGuest();
    const Login bob = m_second.createGuest();
    auto send = [](const TestServer& server, const Login& from, const Login& to, const std::string& text) {
        return server.postAs(from, "createChat.php",
            { { "fromPlayerID", from.playerID }, { "toPlayerID", to.playerID }, { "messageID", newPlayerID() }, { "message", text } });
    };
    m_first.clock().set(NOON);
    m_second.clock().set(NOON - 20); // behind the first, as after a step back of its clock
    send(m_first, ann, bob, "Rematch?");
    send(m_second, bob, ann, "Sure");
    m_first.clock().set(NOON - 5); // the first's clock steps back too
    // The three messages were sent at NOON, NOON - 20 and NOON - 5. Sorted by those times, newest
    // first, they would read "Rematch?", "Inviting you now", "Sure"; the expected list is the
    // order of sending instead.
    const nlohmann::json read = send(m_first, ann, bob, "Inviting you now");

    std::vector<std::string> texts;
    for (const auto& message : read["chat"])
        texts.push_back(message.value("message", ""));
    EXPECT_EQ(texts, (std::vector<std::string> { "Inviting you now", "Sure", "Rematch?" })) << read.dump();

    // The partner list takes the same order: Bob's latest partner is the one he heard from last.
    const Login cat = m_second.createGuest();
    // Further back still, so the messages between Bob and Cat carry the earliest times although
    // they are sent last.
    m_second.clock().set(NOON - 60);
    send(m_second, cat, bob, "Hi Bob");
    send(m_second, bob, cat, "Hi Cat");
    const nlohmann::json partners = m_first.postAs(bob, "getChatFriendList.php", { { "playerID", bob.playerID } });
    ASSERT_EQ(partners.size(), 2u) << partners.dump();
    // An unread message outranks recency, so Ann leads even though Cat wrote later.
    EXPECT_EQ(partners[0].value("id", ""), ann.playerID) << "Ann's message is unread";
    // Opening the conversation marks Ann's message as read. After that recency alone decides and
    // Cat leads, although her NOON - 60 is earlier than Ann's NOON - 5.
    m_first.postAs(bob, "getChatBetween.php", { { "fromPlayerID", bob.playerID }, { "toPlayerID", ann.playerID } });
    const nlohmann::json afterReading = m_first.postAs(bob, "getChatFriendList.php", { { "playerID", bob.playerID } });
    ASSERT_EQ(afterReading.size(), 2u) << afterReading.dump();
    EXPECT_EQ(afterReading[0].value("id", ""), cat.playerID) << afterReading.dump();
}

TEST_F(TwoClocksTest, TwoPlayersAskingForRandomGamesAtOnceGetOneGameWithEachOther)
{
    constexpr std::int64_t FIFTEEN_DAYS = 15 * 86400;
    PlayTable table(m_first);
    store::Database db(m_first.databasePath());
    // Counts the open games of the pair whichever of them created it; the numbered parameters let
    // two arguments fill four places.
    auto openGamesBetween = [&](const Login& a, const Login& b) {
        auto count = db.query("SELECT COUNT(*) FROM games WHERE status IN ('invited', 'playing') "
                              "AND ((creator_id = ?1 AND invited_id = ?2) OR (creator_id = ?2 AND invited_id = ?1))",
            a.playerID, b.playerID);
        return count.step() ? count.integer(0) : -1;
    };
    // The game id joins the server's time and the player's id, so the two askers never share one,
    // and a player's next id differs once the clock has moved.
    auto randomGame = [](TestServer& server, const Login& who) {
        return server.postAs(who, "requestRandomGame.php",
            { { "playerID", who.playerID }, { "gameID", std::to_string(server.clock().now()) + who.playerID }, { "numPlayers", "2" },
                { "scoringRules", builtInRules("Fantasy Land", 10) }, { "rounds", "10" } });
    };
    // Whether the two requests really overlap is up to the scheduler, so the race is tried eight
    // times.
    for (int trial = 0; trial < 8; ++trial) {
        // Only these two played in the last fortnight, and they have no open game with each other.
        for (TestServer* server : { &m_first, &m_second })
            server->clock().advance(FIFTEEN_DAYS);
        const Login ann = m_first.createGuest();
        const Login bob = m_second.createGuest();
        // One turn each makes both recent players, and so candidates for each other. Ann then
        // quits, which leaves no open game between them before the race.
        const std::string played = table.startGame(ann, bob, builtInRules("Default", 1));
        table.playTurn(ann, played, false);
        table.playTurn(bob, played, false);
        m_first.postAs(ann, "declineGame.php", { { "gameID", played }, { "playerID", ann.playerID }, { "quit", "true" } });
        ASSERT_EQ(openGamesBetween(ann, bob), 0);
        for (TestServer* server : { &m_first, &m_second })
            server->clock().advance(1); // a game id of its own

        nlohmann::json annAsked;
        std::thread asking([&] { annAsked = randomGame(m_first, ann); });
        const nlohmann::json bobAsked = randomGame(m_second, bob);
        // Join before the assertions: a failing ASSERT returns from the test, and destroying a
        // thread that was not joined would end the whole program.
        asking.join();
        ASSERT_EQ(annAsked["result"], true) << annAsked.dump();
        ASSERT_EQ(bobAsked["result"], true) << bobAsked.dump();
        // Exactly one is right. None would mean that they were not matched with each other, and
        // two that each request opened a game of its own.
        ASSERT_EQ(openGamesBetween(ann, bob), 1) << "trial " << trial << ": the other asker plays the computer";
    }
}

TEST_F(TwoClocksTest, WrongPasswordsSpreadOverInstancesCountTogether)
{
    const std::string locked = "Too many wrong passwords were tried for this address.  Please try again in 15 minutes.";
    m_first.createAccount("ann@example.com", "right");
    // The clocks are brought level so that the lock begins and ends at the same moment for both
    // instances.
    m_second.clock().set(m_first.clock().now());
    TestServer* const both[] = { &m_first, &m_second };
    // Guesses 0, 2 and 4 go to the first instance, 1 and 3 to the second. Neither sees five by
    // itself, so the lock can come only from a count they share.
    for (int guess = 0; guess < 5; ++guess)
        EXPECT_EQ(both[guess % 2]->logIn("ann@example.com", "guess")["result"], false) << guess;
    // While the lock lasts even the right password is refused, and by both instances.
    for (TestServer* server : both)
        EXPECT_EQ(server->logIn("ann@example.com", "right").value("message", ""), locked);
    for (TestServer* server : both)
        server->clock().advance(15 * 60);
    for (TestServer* server : both)
        EXPECT_EQ(server->logIn("ann@example.com", "right")["result"], true);
}

TEST_F(TwoClocksTest, TurnsAgainstTheComputerSentThroughBothInstancesAtOnceArePlayedOnce)
{
    const std::string COMPUTER = "computer";
    constexpr int ROUNDS = 2;
    PlayTable table(m_first);
    const Login ann = m_first.createGuest();
    const std::string gameID = table.newGameID(ann);
    ASSERT_EQ(table.createGame(ann, COMPUTER, builtInRules("Default", ROUNDS), gameID)["result"], true);
    // Each request goes through both instances at once, as a resend that overtook the first copy.
    auto throughBoth = [&](const std::string& script, const Fields& fields) {
        // The second copy has the same fields and runs on its own thread while this one sends the
        // first; either may arrive first.
        nlohmann::json second;
        std::thread other([&] { second = m_second.postAs(ann, script, fields); });
        nlohmann::json first = m_first.postAs(ann, script, fields);
        other.join();
        return std::pair { first, second };
    };
    // A multiset keeps repeats, so a card stored twice would show as a difference from what was
    // placed.
    std::map<int, std::multiset<std::string>> placed;
    // The bound keeps a game that makes no progress from looping forever; the check for gameDone
    // at the end then fails.
    for (int requests = 0; requests < 40; ++requests) {
        // The round asked for lies far beyond ROUNDS; the round in play is taken from the reply.
        const nlohmann::json state = table.state(ann, gameID, 1000);
        const int round = roundOf(state);
        if (gameState(state) == "gameDone")
            break;
        if (gameState(state) == "roundDone") {
            const auto [first, second] = throughBoth("dealNewRound.php",
                { { "gameID", gameID }, { "playerID", ann.playerID }, { "roundID", std::to_string(round) } });
            // Both replies must name the very next round: from round 1 both say 2. A second deal
            // caused by the copy would show as 3 or as an error.
            EXPECT_EQ(roundOf(first), round + 1) << first.dump();
            EXPECT_EQ(roundOf(second), round + 1) << second.dump();
            continue;
        }
        // The computer's moves are made by the time the state is read, so in an unfinished round
        // it must be Ann's turn again.
        ASSERT_EQ(whoseTurn(state), ann.playerID);
        // The turn is worked out once from this state, so that both requests submit the same
        // cards.
        const Turn turn = plainTurn(handIn(state, ann.playerID), false);
        const auto [first, second] = throughBoth("updateRound.php",
            { { "gameID", gameID }, { "playerID", ann.playerID }, { "gameData", submittedGameData(state, ann.playerID, turn) },
                { "roundID", std::to_string(round) } });
        ASSERT_EQ(first["result"], 1) << first.dump();
        ASSERT_EQ(second["result"], 1) << second.dump();
        // Recorded once although the turn was sent twice; this is what the stored rounds are
        // compared with below.
        for (const auto& row : turn.added)
            placed[round].insert(row.begin(), row.end());
    }
    for (int round = 1; round <= ROUNDS; ++round) {
        const nlohmann::json seen = table.state(ann, gameID, round);
        std::multiset<std::string> own;
        for (const auto& row : handIn(seen, ann.playerID).rows)
            own.insert(row.begin(), row.end());
        EXPECT_EQ(own, placed[round]) << "round " << round;
        // The computer's turns were triggered by doubled requests too. Its rows must hold 13 cards
        // in total, neither short nor with a turn played twice.
        std::size_t computer = 0;
        for (const auto& row : handIn(seen, COMPUTER).rows)
            computer += row.size();
        EXPECT_EQ(computer, 13u) << "round " << round;
    }
    EXPECT_EQ(gameState(table.state(ann, gameID, ROUNDS)), "gameDone");
}

TEST_F(TwoClocksTest, AGameLockedByAnInstanceThatVanishedInTheMiddleOfAWriteIsFreedSoon)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "PostgreSQL only";
    PlayTable table(m_first);
    const Login ann = m_first.createGuest();
    const Login bob = m_first.createGuest();
    const std::string gameID = table.startGame(ann, bob, builtInRules("Default", 1));
    // An instance whose host went away while it wrote this game: its connection holds the game's row
    // and will never say another word (nor close, until TCP gives up hours later).
    store::Database vanished(m_first.databasePath());
    // Stays open and idle with the row lock, on a connection separate from those of both servers.
    auto held = std::make_unique<store::Transaction>(vanished);
    vanished.lockRow("games", "game_id", gameID);

    // Goes through the second instance, which needs the locked row and can finish only once the
    // database has let go of it.
    const nlohmann::json turn = PlayTable(m_second).playTurn(ann, gameID, false);
    // A discarded value stands for no reply at all; it is swapped for a text so that a failure
    // explains itself.
    EXPECT_EQ(turn.is_discarded() ? nlohmann::json("no answer in the client's 30 seconds") : turn["result"], 1);
    // Released only after the turn was answered, or the test would have freed the lock itself. The
    // transaction must also end before the connection it runs on.
    held.reset();
}

// A PostgreSQL cluster of the test's own, which it may restart without disturbing other tests.
class OwnCluster {
public:
    // The script prints the location of the cluster it started, and run() returns that output.
    OwnCluster() { m_location = run("start"); }
    ~OwnCluster() { run("stop"); }
    // A copy would stop the cluster in its destructor while the original still used it.
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    const std::string& location() const { return m_location; }
    void restart() { run("restart"); }

private:
    // Runs the script and returns what it printed, without trailing newlines. If the pipe cannot
    // be opened the result is empty, which the test checks before it uses the location.
    std::string run(const std::string& action)
    {
        const std::string command = testsupport::sourceDir() + "/tests/server/pg_cluster.sh " + action + " " + m_folder.string();
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (fgets(buffer, sizeof buffer, pipe))
                out += buffer;
            // pclose waits for the script to exit, so restart() does not return before the script
            // has finished. EXPECT is used because this also runs in the destructor.
            EXPECT_EQ(pclose(pipe), 0) << command;
        }
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    // The random suffix keeps test runs at the same time out of each other's folders.
    std::filesystem::path m_folder { "/tmp/pg-test-" + accounts::randomHex(6) };
    std::string m_location;
};

TEST(DatabaseRestart, PlayersThroughThreeInstancesMeetNoFailureWhilePostgresRestarts)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "several instances share a PostgreSQL database";
    // Declared before the servers, so that they are destroyed first and the cluster stops last.
    OwnCluster cluster;
    ASSERT_FALSE(cluster.location().empty());
    TemporaryFolder folder;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int i = 0; i < INSTANCES; ++i) {
        std::filesystem::create_directories(folder.path() / std::to_string(i));
        servers.push_back(std::make_unique<ServerProcess>(folder.path() / std::to_string(i), cluster.location()));
    }
    const Login ann = servers[0]->client().createGuest();
    const Login bob = servers[1]->client().createGuest();

    // Ann writes to Bob and reads her games, each request through the next instance, until told to stop.
    std::atomic<bool> stopping { false };
    std::atomic<int> acknowledged { 0 };
    std::vector<std::string> failures;
    std::mutex failuresMutex;
    std::vector<std::thread> players;
    for (int p = 0; p < 6; ++p) {
        players.emplace_back([&, p] {
            // Each thread starts at its own number and moves on by one each time: thread 4 begins
            // with instance 1, then goes to 2 and 0. One pass sends its read and its write to the
            // same instance.
            for (std::size_t n = std::size_t(p); !stopping; ++n) {
                const ServerClient& server = servers[n % servers.size()]->client();
                const nlohmann::json read = server.postAs(ann, "getGames.php", { { "playerID", ann.playerID } });
                const nlohmann::json sent = server.postAs(ann, "createChat.php",
                    { { "fromPlayerID", ann.playerID }, { "toPlayerID", bob.playerID }, { "messageID", newPlayerID() },
                        { "message", "message " + std::to_string(n) } });
                // Counts only what the player was told had been stored; the final comparison rests
                // on this number.
                if (sent.contains("chat"))
                    ++acknowledged;
                for (const nlohmann::json* reply : { &read, &sent }) {
                    // A list of games is an array and a sent message answers with chat. Whatever
                    // fits neither, a missing reply included, is kept as a failure.
                    if (!reply->is_array() && !reply->contains("chat")) {
                        std::lock_guard lock(failuresMutex);
                        failures.push_back(reply->dump());
                    }
                }
            }
        });
    }
    // The pauses let requests flow before the first restart, between the two and, with the one
    // below, after the last.
    for (int restart = 0; restart < 2; ++restart) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        cluster.restart();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    stopping = true;
    for (std::thread& player : players)
        player.join();

    // The text after the check is evaluated only if it fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, the first: " << failures.front();
    const nlohmann::json conversation = servers[2]->client().postAs(ann, "getChatBetween.php",
        { { "fromPlayerID", ann.playerID }, { "toPlayerID", bob.playerID } });
    EXPECT_EQ(conversation["chat"].size(), std::size_t(acknowledged.load())) << "every message acknowledged is stored once";
}

// A mail relay on loopback that speaks just enough SMTP and runs `beforeAccepting` once each
// message has arrived, before it answers that it took it.
class HoldingRelay {
public:
    // The address leaves the port at zero, so the system picks a free one and getsockname reads it
    // back. Listening starts before the thread does, so url() can be used as soon as the relay
    // exists.
    explicit HoldingRelay(std::function<void()> beforeAccepting) : m_beforeAccepting(std::move(beforeAccepting))
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 4);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~HoldingRelay()
    {
        // The shutdown makes the waiting accept fail, which ends serve(). The descriptor is closed
        // only after the join, as the thread uses it until then.
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }
    HoldingRelay(const HoldingRelay&) = delete;
    HoldingRelay& operator=(const HoldingRelay&) = delete;

    std::string url() const { return "smtp://127.0.0.1:" + std::to_string(m_port); }
    int taken() const { return m_taken; }

private:
    void serve()
    {
        // Serves one client at a time and closes each after its conversation; a negative result
        // from accept ends the loop.
        for (int client; (client = accept(m_listener, nullptr, nullptr)) >= 0; close(client))
            converse(client);
    }

    void converse(int client)
    {
        // MSG_NOSIGNAL turns writing to a client that has gone into an error instead of a SIGPIPE,
        // which would kill the test program.
        auto say = [&](const std::string& line) { return send(client, line.data(), line.size(), MSG_NOSIGNAL) > 0; };
        // Holds what has arrived but is not yet handled, since one recv may bring half a line or
        // several.
        std::string in;
        bool inMessage = false;
        say("220 relay\r\n");
        for (char buffer[4096];;) {
            const ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            in.append(buffer, std::size_t(got));
            // The terminator is chosen anew on each pass: a command ends at CRLF, a message at a
            // line with a single dot. After DATA the rest of the same buffer is thus already read
            // as message text.
            for (std::size_t end; (end = in.find(inMessage ? "\r\n.\r\n" : "\r\n")) != std::string::npos;) {
                const std::string command = in.substr(0, 4);
                in.erase(0, end + (inMessage ? 5 : 2));
                if (inMessage) {
                    inMessage = false;
                    // The client is still waiting for its answer here, so whatever the callback
                    // does happens between the arrival of the mail and its acceptance.
                    m_beforeAccepting();
                    ++m_taken;
                    say("250 taken\r\n");
                } else if (command == "DATA") {
                    inMessage = true;
                    say("354 go on\r\n");
                } else if (command == "QUIT") {
                    say("221 bye\r\n");
                    return;
                } else {
                    // Other commands, such as the greeting and the addresses, are agreed to
                    // without being looked at.
                    say("250 relay\r\n");
                }
            }
        }
    }

    std::function<void()> m_beforeAccepting;
    int m_listener { -1 };
    int m_port { 0 };
    // Atomic because the relay's thread counts while the test reads.
    std::atomic<int> m_taken { 0 };
    std::thread m_thread;
};

TEST(MailOverRestart, AMailTheRelayTookWhileTheDatabaseRestartedIsMarkedSentAndNotSentAgain)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "PostgreSQL only";
    // Captured by reference and filled in later: the server needs the relay's address to start,
    // and the location is known only once the server exists. It must be set before the first mail
    // goes out.
    std::string location;
    HoldingRelay relay([&] { endConnectionsTo(location); });
    TestServer server([&](http::ServerSetup& setup) {
        setup.config.smtp.url = relay.url();
        setup.config.smtp.from = "Tarrowind <noreply@tarrowind.example>";
    });
    location = server.databasePath();
    ASSERT_EQ(server.requestAccount(newPlayerID(), "ann@example.com", "pw")["result"], true);
    std::ostringstream log;
    accounts::MailSender sender(location, server.config(), [&] { return server.clock().now(); }, log);

    // The relay ends every connection to the database before it accepts, so the sender has to
    // record the sending on a new one. It still counts one mail and throws nothing.
    EXPECT_NO_THROW(EXPECT_EQ(sender.sendDue(), 1));
    EXPECT_TRUE(server.outbox().at(0).sentAt) << log.str();
    // Moves past the time for which a sender's claim on a mail holds. Had the mail not been marked
    // as sent, the next sendDue would take it up again and the relay would count two.
    server.clock().advance(accounts::CLAIM_SECONDS + 1);
    EXPECT_NO_THROW(sender.sendDue());
    EXPECT_EQ(relay.taken(), 1) << "sent twice";
}

}
}
