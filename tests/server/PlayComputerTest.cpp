// Games against the computer, and the opponent a random game finds.

#include "tests/server/PlayTestSupport.h"
#include "tests/server/SocialTestSupport.h"

#include "server/game/Round.h"
#include "server/game/TurnCheck.h"
#include "server/play/GameFlow.h"
#include "server/store/Migrations.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace servertest {

namespace {

using nlohmann::json;

// Plays games against the computer through the server's own requests, and checks which opponent a
// random game is given. A person's request is expected to carry the computer's answer with it, so
// the tests look at whose turn a reply shows and how many cards the computer has placed. For the
// case where that answer is still due, the fixture writes a turn or a deal straight into the
// server's database and lets a later request find it. A missing computer turn leaves the turn with
// the computer, and a doubled one shows as a card too many or a game counted twice.
const std::string COMPUTER = store::COMPUTER_PLAYER_ID;

class PlayComputerTest : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in order of declaration, and both the
    // table and Ann's account are made from the running server.
    TestServer m_server;
    PlayTable m_table { m_server };
    Login m_ann { m_server.createAccount("ann@example.com", "secret", "Ann") };

    json randomGame(const Login& who, const std::string& gameID)
    {
        // Names no opponent, which leaves the choice to the server. The round count stands twice,
        // in the rules and in the request's own field, and both say 10.
        return m_server.postAs(who, "requestRandomGame.php",
            { { "playerID", who.playerID }, { "gameID", gameID }, { "numPlayers", "2" }, { "version", "217" },
                { "scoringRules", builtInRules("Fantasy Land", 10) }, { "rounds", "10" } });
    }

    // What a server stopped between a request's own commit and the computer's turn leaves: the
    // record as `change` makes it from the game's current round, stored, the computer's turn due.
    void storeWithoutTheComputer(const std::string& gameID,
        const std::function<play::RecordText(const play::Table&)>& change, std::optional<play::RoundRow> newRound = {})
    {
        // Works on the server's database file directly. No script runs, so nothing here plays the
        // turn that falls due.
        store::Database db(m_server.databasePath());
        play::GameStore games(db);
        // Opened before the game is read, so that the record the change starts from and the record
        // written belong to one transaction.
        store::Transaction transaction(db);
        play::Table table = play::tableOf(*games.findTable(gameID, 1000));
        play::RecordText record = change(table);
        // Without the computer to move, the calling test would prove nothing. A failure returns
        // from this helper before the commit, but the calling test runs on.
        ASSERT_EQ(record.record.m_whosTurn, COMPUTER);
        // A deal adds a round, while a turn only moves the current round on. Both take their time
        // from the server's clock, which the tests control.
        if (newRound)
            play::storeNewRound(games, table, *newRound, std::move(record), m_server.clock().now());
        else
            play::storeProgress(games, table, std::move(record), std::nullopt, m_server.clock().now());
        transaction.commit();
    }

    // Ann's next turn, stored without the computer's answer; the gameData she sent.
    std::string storeTurnWithoutTheComputer(const std::string& gameID, const json& state)
    {
        // Built from the state as Ann sees it: her dealt cards are placed and none is discarded.
        const std::string gameData
            = submittedGameData(state, m_ann.playerID, plainTurn(handIn(state, m_ann.playerID), false));
        // Runs the turn through the game rules instead of the script, with the seed stored for the
        // round. The lambda is called before the helper returns, so capturing by reference is
        // enough.
        storeWithoutTheComputer(gameID, [&](const play::Table& table) {
            auto outcome = server::game::submitTurn(table.record, table.rules, table.round.seed, m_ann.playerID, gameData);
            EXPECT_EQ(outcome.verdict, server::game::TurnVerdict::ACCEPTED) << outcome.message;
            return play::withText(std::move(outcome.game));
        });
        // Handed back so that a test can send exactly the same text again, as a client repeating
        // its request would.
        return gameData;
    }

    // Counts the cards lying in the three rows and leaves out those dealt but not yet placed: 5
    // after a first turn, 13 for a full board.
    static std::size_t placedCards(const json& state, const std::string& player)
    {
        const SeenHand hand = handIn(state, player);
        return hand.rows[0].size() + hand.rows[1].size() + hand.rows[2].size();
    }

    json summaryOf(const Login& who, const std::string& gameID)
    {
        // The "games" field is itself JSON text and needs a second parse. A game that is not in
        // the list gives a null value.
        const json reply = m_server.postAs(who, "getGames.php", { { "playerID", who.playerID } });
        for (const json& summary : json::parse(reply["games"].get<std::string>())) {
            if (summary["game_id"] == gameID)
                return summary;
        }
        return nullptr;
    }
};

TEST_F(PlayComputerTest, APersonPlaysAWholeGameAgainstTheComputer)
{
    const std::string gameID = m_table.newGameID(m_ann);
    ASSERT_EQ(m_table.createGame(m_ann, COMPUTER, builtInRules("Default", 2), gameID)["result"], true);
    json state = m_table.state(m_ann, gameID, 1);
    EXPECT_EQ(whoseTurn(state), m_ann.playerID) << "accepted at once";
    EXPECT_EQ(json::parse(state["aliases"].get<std::string>())[COMPUTER], "Computer");

    int requests = 0;
    // A round takes a player nine turns, five cards and then eight single ones, so two rounds and
    // one deal need 19 requests. The limit only ends a game that never finishes, and the check
    // after the loop then fails.
    while (gameState(state) != "gameDone" && ++requests < 40) {
        if (gameState(state) == "roundDone") {
            state = m_table.deal(m_ann, gameID, roundOf(state));
            ASSERT_EQ(roundOf(state), 2);
        } else {
            ASSERT_EQ(whoseTurn(state), m_ann.playerID) << "the computer plays within the request";
            state = m_table.playTurn(m_ann, gameID, false);
            ASSERT_EQ(state["result"], 1) << state.dump();
        }
        // Checked after every request, deals included, since each reply carries the record again.
        expectOpponentHidden(state, m_ann.playerID, COMPUTER);
    }
    ASSERT_EQ(gameState(state), "gameDone");
    const json detail = json::parse(state["scoreDetail"].get<std::string>());
    EXPECT_TRUE(detail.contains(COMPUTER));
    // The empty default makes a missing winner fail just like an empty one.
    EXPECT_FALSE(gameDataOf(state).value("m_winner", "").empty());
    EXPECT_EQ(summaryOf(m_ann, gameID)["finished"], 1);
}

TEST_F(PlayComputerTest, AComputerTurnLeftUnplayedIsPlayedByTheNextRequestThatReadsTheGame)
{
    // Two ways a client may come back after the server stopped: it asks for the state, or it
    // repeats the turn it got no answer to.
    struct Case {
        const char* reader;
        std::function<json(const std::string& gameID, const std::string& sentTurn)> read;
    };
    const std::vector<Case> cases {
        { "isItMyTurn", [&](const std::string& gameID, const std::string&) { return m_table.state(m_ann, gameID, 1); } },
        { "the same turn sent again",
            [&](const std::string& gameID, const std::string& sentTurn) {
                return m_table.sendTurn(m_ann, gameID, 1, sentTurn);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        const std::string gameID = m_table.newGameID(m_ann);
        ASSERT_EQ(m_table.createGame(m_ann, COMPUTER, builtInRules("Default", 2), gameID)["result"], true);
        const std::string sent = storeTurnWithoutTheComputer(gameID, m_table.state(m_ann, gameID, 1));

        const json reply = c.read(gameID, sent);
        EXPECT_EQ(whoseTurn(reply), m_ann.playerID) << reply.dump();
        // The first turn places five cards, so a second computer turn would show as six.
        EXPECT_EQ(placedCards(reply, COMPUTER), 5u);
        EXPECT_EQ(placedCards(m_table.state(m_ann, gameID, 1), COMPUTER), 5u) << "played once";
        // A game id is made from the time and the player's id, so the next case needs a later
        // second to get an id of its own.
        m_server.clock().advance(1);
    }
}

TEST_F(PlayComputerTest, AComputerTurnLeftUnplayedAfterADealIsPlayedByTheDealSentAgain)
{
    const std::string gameID = m_table.newGameID(m_ann);
    ASSERT_EQ(m_table.createGame(m_ann, COMPUTER, builtInRules("Default", 2), gameID)["result"], true);
    json state = m_table.state(m_ann, gameID, 1);
    for (int turn = 0; turn < 20 && gameState(state) != "roundDone"; ++turn)
        state = m_table.playTurn(m_ann, gameID, false);
    ASSERT_EQ(gameState(state), "roundDone");
    // Ann started round 1. The computer therefore has to move first after the deal, which is what
    // leaves a turn due below.
    ASSERT_EQ(whoseTurn(state), COMPUTER) << "the computer starts round 2";

    // Used for the deal and for the stored round alike. They must agree, because later turns are
    // worked out with the seed stored for the round.
    const std::uint64_t seed = 12345;
    storeWithoutTheComputer(
        gameID,
        [&](const play::Table& table) {
            auto dealt = server::game::dealNextRound(table.record, table.rules, seed);
            EXPECT_TRUE(dealt) << dealt.error();
            return play::withText(std::move(dealt).value());
        },
        play::RoundRow { 2, seed, {}, {}, {} });

    // A deal names the round that ended. Round 2 is stored already, so this request deals nothing
    // new and only lets the computer place its first five cards.
    const json reply = m_table.deal(m_ann, gameID, 1);
    EXPECT_EQ(roundOf(reply), 2);
    EXPECT_EQ(whoseTurn(reply), m_ann.playerID) << reply.dump();
    EXPECT_EQ(placedCards(reply, COMPUTER), 5u);
}

TEST_F(PlayComputerTest, RequestsAtOnceOnOneGameLetTheComputerPlayOnce)
{
    // Two one-round games at Ann's last turn: copies of that turn sent at once to one, and readers
    // sent at once to the other, where the turn is stored and the computer's last turn is due. A
    // turn written twice would count the game and its points twice.
    const auto atLastTurn = [&](std::string& gameID) {
        m_server.clock().advance(1);
        gameID = m_table.newGameID(m_ann);
        EXPECT_EQ(m_table.createGame(m_ann, COMPUTER, builtInRules("Default", 1), gameID)["result"], true);
        json state = m_table.state(m_ann, gameID, 1);
        // Five cards on the first turn and one on each of the next seven make 12 after eight
        // turns, which leaves the thirteenth card for the last turn.
        for (int turn = 0; turn < 8 && placedCards(state, m_ann.playerID) < 12; ++turn)
            state = m_table.playTurn(m_ann, gameID, false);
        return m_table.state(m_ann, gameID, 1);
    };
    std::string sentTogether;
    const json last = atLastTurn(sentTogether);
    const std::string turn = submittedGameData(last, m_ann.playerID, plainTurn(handIn(last, m_ann.playerID), false));
    std::string leftDue;
    // The second argument sets leftDue while it is evaluated. The first is a reference to the same
    // string, so the helper sees the finished id in whichever order the arguments are evaluated.
    storeTurnWithoutTheComputer(leftDue, atLastTurn(leftDue));

    // Sized before the threads start: each writes its own element and the vector never moves, so
    // no lock is needed.
    std::vector<json> replies(8);
    std::vector<std::thread> senders;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. Everything else
        // outlives the threads, which are joined below.
        senders.emplace_back([&, i] {
            replies[i] = i % 2 == 0 ? m_table.sendTurn(m_ann, sentTogether, 1, turn) : m_table.state(m_ann, leftDue, 1);
        });
    }
    for (std::thread& sender : senders)
        sender.join();
    long long annPoints = 0;
    for (const std::string& gameID : { sentTogether, leftDue }) {
        const json after = m_table.state(m_ann, gameID, 1);
        ASSERT_EQ(gameState(after), "gameDone") << gameID;
        EXPECT_EQ(placedCards(after, COMPUTER), 13u);
        annPoints += json::parse(gameDataOf(after)["m_currentTotalScore"].get<std::string>())[m_ann.playerID].get<long long>();
        // Picks the replies that belong to this game: even positions sent the turn, odd ones read
        // the other game.
        for (std::size_t i = gameID == sentTogether ? 0 : 1; i < replies.size(); i += 2)
            EXPECT_EQ(replies[i]["gameData"], after["gameData"]) << "every copy answers the state after the computer's turn";
    }
    const json opponents = SocialTable(m_server).opponents(m_ann);
    ASSERT_EQ(opponents.size(), 1u) << opponents.dump();
    const json vs = opponents[0]["vsRecord"][0];
    // Who wins depends on the cards, so only the sum is fixed: two games, each counted once.
    EXPECT_EQ(vs["won"].get<int>() + vs["loss"].get<int>() + vs["tie"].get<int>(), 2) << vs.dump();
    EXPECT_EQ(vs["points"], annPoints);
}

TEST_F(PlayComputerTest, ARandomGameInvitesSomeoneWhoPlayedLatelyElseTheComputer)
{
    const std::string first = m_table.newGameID(m_ann);
    ASSERT_EQ(randomGame(m_ann, first)["result"], true);
    EXPECT_EQ(summaryOf(m_ann, first)["player_id"], COMPUTER) << "nobody else has played";
    EXPECT_EQ(randomGame(m_ann, first)["result"], true) << "a repeat answers as the first did";
    // Ann has to play a turn before she can count as someone who played lately; Bob's request
    // below relies on it.
    ASSERT_EQ(m_table.playTurn(m_ann, first, false)["result"], 1);

    const Login bob = m_server.createAccount("bob@example.com", "secret", "Bob");
    const std::string second = m_table.newGameID(bob);
    ASSERT_EQ(randomGame(bob, second)["result"], true);
    const json invitation = summaryOf(bob, second);
    EXPECT_EQ(invitation["player_id"], m_ann.playerID);
    EXPECT_EQ(invitation["game_data"], "") << "an invitation Ann is to accept";

    m_server.clock().advance(1);
    const std::string third = m_table.newGameID(bob);
    ASSERT_EQ(randomGame(bob, third)["result"], true);
    EXPECT_EQ(summaryOf(bob, third)["player_id"], COMPUTER) << "Ann has an open game with Bob";

    // Carl has no game with Ann, so an open game cannot be what rules her out here, as it did for
    // Bob. What has changed is the time since her last turn.
    m_server.clock().advance(15 * 24 * 60 * 60);
    const Login carl = m_server.createAccount("carl@example.com", "secret", "Carl");
    const std::string fourth = m_table.newGameID(carl);
    ASSERT_EQ(randomGame(carl, fourth)["result"], true);
    EXPECT_EQ(summaryOf(carl, fourth)["player_id"], COMPUTER) << "Ann last played 15 days ago";
}

}

}
