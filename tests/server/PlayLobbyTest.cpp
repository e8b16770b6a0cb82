// Creating, accepting, declining and giving up games, and the lists that show them.

#include "tests/server/PlayTestSupport.h"

#include <gtest/gtest.h>

namespace servertest {

namespace {

using nlohmann::json;

// Checks how games begin and end outside of play: creating, accepting, declining, withdrawing and
// giving up, and what the game lists show each player on the way. The tests send a request and
// then read the lists or the state, often for both players, so that a refused request is also seen
// to have changed nothing. Many requests are sent twice, because a client may repeat one whose
// answer it lost, and the repeat has to be answered like the first without acting again. The
// server member is declared first, as the table and the accounts are made from it.
class PlayLobbyTest : public ::testing::Test {
protected:
    TestServer m_server;
    PlayTable m_table { m_server };
    Login m_ann { m_server.createAccount("ann@example.com", "secret", "Ann") };
    Login m_bob { m_server.createAccount("bob@example.com", "secret", "Bob") };
    std::string m_rules { builtInRules("Default", 3) };

    // Brings the scripts' two answer shapes, a bare array or JSON text in "games" that may be
    // "null", to one list of ids. The server's order is kept, and some tests compare it.
    std::vector<std::string> gameIDs(const Login& who, const std::string& script)
    {
        const json reply = m_server.postAs(who, script, { { "playerID", who.playerID } });
        const json games = script == "getListOfGames.php" ? reply
            : reply["games"] == "null"                    ? json::array()
                                                          : json::parse(reply["games"].get<std::string>());
        std::vector<std::string> ids;
        for (const json& game : games)
            ids.push_back(game["game_id"]);
        return ids;
    }

    // The record the games list shows of the game, as "getGames.php" gives it to `who`.
    std::string listedRecord(const Login& who, const std::string& gameID)
    {
        // The record is returned as text, not parsed, so that it can be compared character by
        // character with the state's own.
        const json reply = m_server.postAs(who, "getGames.php", { { "playerID", who.playerID } });
        for (const json& summary : json::parse(reply["games"].get<std::string>()))
            if (summary["game_id"] == gameID)
                return summary["game_data"];
        // No record reads like this, so a missing game fails the comparison with a message that
        // explains itself.
        return "(not listed)";
    }

    // One script serves both ends. With only the game id it declines an invitation; with the
    // player and "quit" it withdraws one or gives up a running game.
    json decline(const Login& who, const std::string& gameID, bool quit)
    {
        Fields fields { { "gameID", gameID } };
        if (quit)
            fields = { { "gameID", gameID }, { "playerID", who.playerID }, { "quit", "true" } };
        return m_server.postAs(who, "declineGame.php", fields);
    }
};

TEST_F(PlayLobbyTest, ABadCreationIsRefusedAndStoresNothing)
{
    const std::string now = std::to_string(m_server.clock().now());
    // Two days, or 172800 seconds, before the server's time.
    const std::string dayAgo = std::to_string(m_server.clock().now() - 2 * 24 * 60 * 60);
    std::string tooMuch = m_rules;
    // The replaced text is nine characters long, and the new value is one above the limit of 100.
    // If the rules did not hold that text, replace would throw and the test would fail.
    tooMuch.replace(tooMuch.find("\"m_win\":1"), 9, "\"m_win\":101");
    // Each case differs from a valid creation in one thing only, so its refusal can be put down to
    // that.
    const struct {
        const char* name;
        std::string gameID, opponent, rules;
    } cases[] = {
        { "another player's game id", now + m_bob.playerID, m_bob.playerID, m_rules },
        { "an old game id", dayAgo + m_ann.playerID, m_bob.playerID, m_rules },
        { "a game id with a leading zero", "0" + now + m_ann.playerID, m_bob.playerID, m_rules },
        { "a game id without a time", m_ann.playerID, m_bob.playerID, m_rules },
        { "rules that are no JSON object", now + m_ann.playerID, m_bob.playerID, "[1,2]" },
        { "rules with a number above 100", now + m_ann.playerID, m_bob.playerID, tooMuch },
        { "an opponent without an account", now + m_ann.playerID, std::string(32, 'f'), m_rules },
        { "the creator as opponent", now + m_ann.playerID, m_ann.playerID, m_rules },
    };
    for (const auto& bad : cases) {
        const json reply = m_table.createGame(m_ann, bad.opponent, bad.rules, bad.gameID);
        EXPECT_EQ(reply["result"], false) << bad.name;
        EXPECT_FALSE(reply.value("message", "").empty()) << bad.name;
    }
    // Rules and field agree on zero rounds here, so it is the number itself that is refused, not a
    // mismatch between the two.
    const json wrongRounds = m_server.postAs(m_ann, "createGame.php",
        { { "playerID", m_ann.playerID }, { "gameID", now + m_ann.playerID }, { "numPlayers", "2" },
            { "scoringRules", builtInRules("Default", 0) }, { "rounds", "0" }, { "player2", m_bob.playerID } });
    EXPECT_EQ(wrongRounds["result"], false);
    // Read once after all the refusals: a game stored by any of them would show up in one of these
    // lists.
    EXPECT_TRUE(gameIDs(m_ann, "getGames.php").empty());
    EXPECT_TRUE(gameIDs(m_bob, "getGames.php").empty());
}

TEST_F(PlayLobbyTest, ARepeatedCreationAnswersAsTheFirstAndOverwritesNothing)
{
    const std::string gameID = m_table.newGameID(m_ann);
    ASSERT_EQ(m_table.createGame(m_ann, m_bob.playerID, m_rules, gameID)["result"], true);
    EXPECT_EQ(m_table.createGame(m_ann, m_bob.playerID, m_rules, gameID)["result"], true);
    // The same id with four rounds instead of three is not a repeat but a different game, so it is
    // refused and the first rules stay.
    EXPECT_EQ(m_table.createGame(m_ann, m_bob.playerID, builtInRules("Default", 4), gameID)["result"], false);
    EXPECT_EQ(m_table.state(m_ann, gameID, 1)["scoringData"], m_rules);
    // Exactly one entry, so the accepted repeat did not add a second game.
    EXPECT_EQ(gameIDs(m_bob, "getGames.php"), std::vector<std::string> { gameID });
}

TEST_F(PlayLobbyTest, OnlyTheInvitedPlayerAcceptsAnOpenInvitation)
{
    const std::string gameID = m_table.newGameID(m_ann);
    ASSERT_EQ(m_table.createGame(m_ann, m_bob.playerID, m_rules, gameID)["result"], true);
    const Fields annAccepts { { "playerID", m_ann.playerID }, { "gameID", gameID } };
    // Ann made the invitation, so she cannot accept it in Bob's place.
    EXPECT_EQ(m_server.postAs(m_ann, "confirmPlayer.php", annAccepts)["result"], false);
    const Fields bobAccepts { { "playerID", m_bob.playerID }, { "gameID", gameID } };
    ASSERT_EQ(m_server.postAs(m_bob, "confirmPlayer.php", bobAccepts)["result"], true);
    // Kept to compare after the repeat: dealing again would change the record.
    const std::string dealt = m_table.state(m_ann, gameID, 1)["gameData"];
    EXPECT_EQ(m_server.postAs(m_bob, "confirmPlayer.php", bobAccepts)["result"], true) << "a repeat";
    EXPECT_EQ(m_table.state(m_ann, gameID, 1)["gameData"], dealt) << "and nothing dealt again";
    // Sent without "quit", which ends only an invitation that is still open.
    EXPECT_EQ(decline(m_bob, gameID, false)["result"], false) << "a running game is given up, not declined";
}

TEST_F(PlayLobbyTest, DecliningOrWithdrawingAnInvitationEndsItForBoth)
{
    const std::string declined = m_table.newGameID(m_ann);
    ASSERT_EQ(m_table.createGame(m_ann, m_bob.playerID, m_rules, declined)["result"], true);
    // Gives the second game a later time and with it an id of its own.
    m_server.clock().advance(1);
    const std::string withdrawn = m_table.newGameID(m_ann);
    ASSERT_EQ(m_table.createGame(m_ann, m_bob.playerID, m_rules, withdrawn)["result"], true);
    EXPECT_EQ(gameIDs(m_bob, "getYourTurnGames.php").size(), 2u);

    // The two ends differ in who asks: Bob turns down what he was sent, and Ann takes back what
    // she sent.
    EXPECT_EQ(decline(m_bob, declined, false)["result"], true);
    EXPECT_EQ(decline(m_ann, withdrawn, true)["result"], true);
    EXPECT_EQ(decline(m_bob, declined, false)["result"], true) << "a repeat";
    for (const Login& who : { m_ann, m_bob }) {
        EXPECT_TRUE(gameIDs(who, "getGames.php").empty());
        // The game is gone from the lists and can no longer be read by its id either, for both
        // players.
        EXPECT_EQ(m_table.state(who, declined, 1)["result"], false);
    }
    // A declined invitation stays declined, and the invited player cannot accept it afterwards.
    EXPECT_EQ(m_server.postAs(m_bob, "confirmPlayer.php", { { "playerID", m_bob.playerID }, { "gameID", declined } })["result"], false);
}

TEST_F(PlayLobbyTest, GivingUpEndsTheGameAndTheOtherPlayerWins)
{
    const std::string gameID = m_table.startGame(m_ann, m_bob, m_rules);
    // One turn is played first, so the game is given up in the middle of a round.
    ASSERT_EQ(m_table.playTurn(m_ann, gameID, false)["result"], 1);
    ASSERT_EQ(decline(m_bob, gameID, true)["result"], true);
    EXPECT_EQ(decline(m_bob, gameID, true)["result"], true) << "a repeat";
    // Bob's repeat is answered as done, but Ann's request is a new one against a finished game.
    // Accepting it would put her win in doubt.
    EXPECT_EQ(decline(m_ann, gameID, true)["result"], false) << "over already";

    const json over = m_table.state(m_ann, gameID, 1);
    const json record = gameDataOf(over);
    EXPECT_EQ(record["m_gameState"], "gameDone");
    EXPECT_EQ(record["m_winner"], m_ann.playerID);
    EXPECT_EQ(record["m_quit"], true);
    // The score detail is there although the round was never played to its end.
    EXPECT_TRUE(over.contains("scoreDetail"));
    // The end of the game does not uncover the cards: Ann's view still has to hide what it hid
    // before.
    expectOpponentHidden(over, m_ann.playerID, m_bob.playerID);
    EXPECT_EQ(m_table.playTurn(m_bob, gameID, false)["result"], 0);
    // The finished game stays in Ann's list of next games, though it was Bob who ended it.
    EXPECT_EQ(gameIDs(m_ann, "getListOfGames.php"), std::vector<std::string> { gameID });
}

TEST_F(PlayLobbyTest, TheTurnListHoldsWhatAwaitsThePlayerAndTheAliasesNameEveryone)
{
    const Login carl = m_server.createAccount("carl@example.com", "secret", "Carl");
    const std::string running = m_table.startGame(m_ann, m_bob, m_rules);
    // Makes the invitation one second newer than the running game; the list below shows it first.
    m_server.clock().advance(1);
    const std::string invitation = m_table.newGameID(carl);
    ASSERT_EQ(m_table.createGame(carl, m_ann.playerID, m_rules, invitation)["result"], true);

    EXPECT_EQ(gameIDs(m_ann, "getYourTurnGames.php"), (std::vector<std::string> { invitation, running }));
    // An open invitation waits for an answer, not for a move, so it appears in the turn list but
    // not here.
    EXPECT_EQ(gameIDs(m_ann, "getListOfGames.php"), std::vector<std::string> { running });
    EXPECT_TRUE(gameIDs(m_bob, "getYourTurnGames.php").empty());
    // Ann's turn moves the running game from her turn list to Bob's, and the invitation stays
    // where it was.
    ASSERT_EQ(m_table.playTurn(m_ann, running, false)["result"], 1);
    EXPECT_EQ(gameIDs(m_bob, "getYourTurnGames.php"), std::vector<std::string> { running });
    EXPECT_EQ(gameIDs(m_ann, "getYourTurnGames.php"), std::vector<std::string> { invitation });
    const json annsList = m_server.postAs(m_ann, "getGames.php", { { "playerID", m_ann.playerID } });
    for (const json& summary : json::parse(annsList["games"].get<std::string>())) {
        // The lists carry the record too, so they must hide the same cards as the state. The check
        // looks for a "gameData" field, hence the wrapping object.
        if (summary["game_id"] == running)
            expectOpponentHidden(json { { "gameData", summary["game_data"] } }, m_ann.playerID, m_bob.playerID);
    }

    const json aliases = m_server.postAs(m_ann, "getAliases.php", { { "playerID", m_ann.playerID } });
    // Carl is named although his invitation is still open, and Ann herself is in the list too.
    EXPECT_EQ(aliases, (json { { m_ann.playerID, { { "alias", "Ann" }, { "avatar", "5" } } },
                           { m_bob.playerID, { { "alias", "Bob" }, { "avatar", "5" } } },
                           { carl.playerID, { { "alias", "Carl" }, { "avatar", "5" } } } }));
    const json list = m_server.postAs(m_ann, "getGames.php", { { "playerID", m_ann.playerID } });
    EXPECT_EQ(list["chat"], "null");
    // The games list carries the same names, as JSON text inside its own field.
    EXPECT_EQ(json::parse(list["aliases"].get<std::string>()), aliases);
}

TEST_F(PlayLobbyTest, EachPlayersListShowsTheCurrentRecordAsThatPlayerSeesIt)
{
    const std::string game = m_table.startGame(m_ann, m_bob, m_rules);
    // Ann starts, and the pointer changes sides after each accepted turn.
    const Login* mover = &m_ann;
    for (int turn = 0; turn < 3; ++turn) {
        // Ann reads again after Bob, so a record prepared for him that then reached her would be
        // noticed.
        for (const Login* who : { &m_ann, &m_bob, &m_ann }) {
            const json state = m_table.state(*who, game, 1);
            // Compared as text, so a difference in form alone would fail as well. The first pass
            // covers the fresh deal, the next two the record after one and two turns.
            EXPECT_EQ(listedRecord(*who, game), state["gameData"]) << "turn " << turn << ", " << who->playerID;
        }
        ASSERT_EQ(m_table.playTurn(*mover, game, false)["result"], 1);
        mover = mover == &m_ann ? &m_bob : &m_ann;
    }
}

}

}
