// Records, past opponents, browsing and searching, over games played on the real server.

#include "tests/server/SocialTestSupport.h"

#include "server/store/Migrations.h"

#include <gtest/gtest.h>

namespace servertest {

namespace {

using nlohmann::json;

// Sets up wins, ties and give-ups between test accounts and compares the JSON of the opponent
// list, browsing and searching with rows built here. The expected win rate is 0 without games, a
// whole number where the division comes out even, and a fraction otherwise: 1 win in 4 games gives
// 0.25. Each test gets its own server with Ann and Bob on it, and moves the clock by hand where
// age or order matters.
json record(int won, int loss, int tie)
{
    const int games = won + loss + tie;
    json rate = games == 0 ? json(0) : won % games == 0 ? json(won / games) : json(double(won) / games);
    return { { "won", won }, { "loss", loss }, { "tie", tie }, { "win_rate", rate } };
}

// The record against the caller also holds points. It is counted from the caller's side, while the
// overall record is counted from the listed player's side.
json recordWithPoints(int won, int loss, int tie, long long points)
{
    json counted = record(won, loss, tie);
    counted["points"] = points;
    return counted;
}

// Keeps the order of the list, so comparing the result also checks the sorting.
std::vector<std::string> aliasesOf(const json& list)
{
    std::vector<std::string> aliases;
    for (const json& player : list)
        aliases.push_back(player["alias"]);
    return aliases;
}

class OpponentTest : public ::testing::Test {
protected:
    TestServer m_server;
    // Works on m_server and so has to be declared after it.
    SocialTable m_social { m_server };
    Login m_ann { m_server.createAccount("ann@example.com", "secret", "Ann") };
    Login m_bob { m_server.createAccount("bob@example.com", "secret", "Bob") };
};

TEST_F(OpponentTest, RecordsCountWinsGiveUpsAndTiesFromBothSides)
{
    const Login carol = m_server.createAccount("carol@example.com", "secret", "Carol");
    m_social.gameWonByGiveUp(m_ann, m_bob);
    m_social.gameWonByGiveUp(m_ann, m_bob);
    m_social.tiedGame(m_bob, m_ann);

    m_server.clock().advance(1);
    const std::string played = m_social.play().startGame(m_ann, m_bob, rulesWith(false, false, 1));
    const json over = m_social.play().playRound(m_ann, m_bob, played, false);
    const json data = gameDataOf(over);
    const json totals = json::parse(data["m_currentTotalScore"].get<std::string>());
    const long long annPoints = totals[m_ann.playerID];
    const std::string winner = data["m_winner"];
    // The test doesn't fix who wins the played game, so it reads the outcome and adds it to the
    // expected counts as 0 or 1. If Ann won, Bob's overall record is 0 won, 3 lost and 1 tied.
    const int annWon = winner == m_ann.playerID, bobWon = winner == m_bob.playerID, tied = winner == "TIE";

    // Gives Ann an opponent whom Bob never met, and a game later than all those with Bob.
    m_social.gameWonByGiveUp(carol, m_ann);
    // A withdrawn invitation counts for nobody.
    m_server.clock().advance(1);
    const std::string withdrawn = m_social.play().newGameID(m_ann);
    m_social.play().createGame(m_ann, m_bob.playerID, rulesWith(false, false, 1), withdrawn);
    m_server.postAs(m_ann, "declineGame.php", { { "playerID", m_ann.playerID }, { "gameID", withdrawn } });

    const json annSees = m_social.opponents(m_ann);
    ASSERT_EQ(annSees.size(), 2u) << annSees.dump();
    EXPECT_EQ(annSees[0]["player_id"], carol.playerID) << "the latest game first";
    EXPECT_EQ(annSees[0]["overallRecord"], json::array({ record(1, 0, 0) }));
    // Carol's win is Ann's loss, and a game given up brings no points.
    EXPECT_EQ(annSees[0]["vsRecord"], json::array({ recordWithPoints(0, 1, 0, 0) }));
    const json bobRow = annSees[1];
    EXPECT_EQ(bobRow["alias"], "Bob");
    EXPECT_EQ(bobRow["avatar_id"], "5");
    EXPECT_EQ(bobRow["location"], "Somewhere");
    EXPECT_EQ(bobRow["overallRecord"], json::array({ record(bobWon, 2 + annWon, 1 + tied) }));
    // The points come from the one played game alone; the two give-ups and the tie add nothing.
    EXPECT_EQ(bobRow["vsRecord"], json::array({ recordWithPoints(2 + annWon, bobWon, 1 + tied, annPoints) }));

    const json bobSees = m_social.opponents(m_bob);
    ASSERT_EQ(bobSees.size(), 1u);
    EXPECT_EQ(bobSees[0]["overallRecord"], json::array({ record(2 + annWon, 1 + bobWon, 1 + tied) }));
    // Ann's row for Bob seen from the other side: wins and losses change places and the points
    // change sign.
    EXPECT_EQ(bobSees[0]["vsRecord"], json::array({ recordWithPoints(bobWon, 2 + annWon, 1 + tied, -annPoints) }));

    // A player without games gets an empty list and not an error.
    EXPECT_EQ(m_social.opponents(m_server.createGuest()), json::array());
    EXPECT_EQ(m_server.postAs(m_ann, "getOpponents.php", { { "playerID", m_ann.playerID }, { "sort", "2" } })["result"],
        false);
    // Ann's session doesn't open Bob's list; the answer asks for a new login.
    EXPECT_EQ(m_server.postAs(m_ann, "getOpponents.php", { { "playerID", m_bob.playerID } })["relogin"], true);
}

TEST_F(OpponentTest, BrowseListsThePlayersOfTheLast30DaysAndTheComputer)
{
    const Login away = m_server.createAccount("away@example.com", "secret", "Away");
    // One day more than the 30 that count. Ann, Bob and Away all fall out of the list, and Bob's
    // login below brings him back.
    m_server.clock().advance(31 * 86400);
    ASSERT_EQ(m_server.logIn("bob@example.com", "secret")["result"], true);
    // Puts the newcomer's activity after Bob's, so the order of the two is certain.
    m_server.clock().advance(60);
    const Login newcomer = m_server.createAccount("new@example.com", "secret", "Newcomer");

    const json list = m_social.browse(m_ann, false);
    // The computer is listed although it never logs in here, and it comes last.
    EXPECT_EQ(aliasesOf(list), (std::vector<std::string> { "Newcomer", "Bob", "Computer" }));
    EXPECT_EQ(list[2]["player_id"], store::COMPUTER_PLAYER_ID);
    EXPECT_EQ(list[2]["avatar_id"], "-2");
    for (const json& player : list) {
        EXPECT_EQ(player["overallRecord"], json::array({ record(0, 0, 0) }));
        EXPECT_FALSE(player.contains("vsRecord")) << "no caller named";
    }

    m_social.gameGivenUp(m_bob, m_ann);
    const json named = m_social.browse(m_ann, true);
    ASSERT_EQ(aliasesOf(named), (std::vector<std::string> { "Newcomer", "Bob", "Computer" }))
        << "a give-up is no turn; the caller's old login is no activity";
    // Given up before any round was scored, the game counts on no record.
    EXPECT_EQ(named[1]["vsRecord"], json::array({ recordWithPoints(0, 0, 0, 0) }));
    EXPECT_EQ(named[1]["overallRecord"], json::array({ record(0, 0, 0) }));
}

TEST_F(OpponentTest, SearchFindsAliasesHoldingTheTextAndOnlyWhatItSpells)
{
    int made = 0;
    for (const char* alias : { "Annabel", "ANNA", "50% Off", "Under_score", "O'Brien", "Back\\slash" })
        m_server.createAccount("player" + std::to_string(++made) + "@example.com", "secret", alias);
    // Asked for but never confirmed, so this alias must not turn up under "ann".
    m_server.requestAccount(newPlayerID(), "annie@example.com", "secret", "Annie");

    struct Case {
        std::string text;
        std::vector<std::string> aliases;
    };
    // The aliases hold the characters that mean something in an SQL LIKE pattern or string. "%"
    // must find one player; as a wildcard it would find them all. Upper and lower case count as
    // the same, and an empty text finds nobody.
    const std::vector<Case> cases {
        { "ann", { "Ann", "ANNA", "Annabel" } },
        { "%", { "50% Off" } },
        { "_", { "Under_score" } },
        { "'", { "O'Brien" } },
        { "\\", { "Back\\slash" } },
        { "' OR '1'='1", {} },
        { "%' OR alias LIKE '%", {} },
        { "bob", { "Bob" } },
        { "comp", { "Computer" } },
        { std::string(40, 'n'), {} },
        { "", {} },
    };
    for (const Case& c : cases) {
        const json found = m_social.search(m_ann, c.text);
        ASSERT_TRUE(found.is_array()) << c.text << ": " << found.dump();
        EXPECT_EQ(aliasesOf(found), c.aliases) << c.text;
    }
    const json bob = m_social.search(m_ann, "Bob")[0];
    // The row holds a record against the caller even though the two never played.
    EXPECT_EQ(bob["vsRecord"], json::array({ recordWithPoints(0, 0, 0, 0) }));

    // 40 characters are searched for and find nothing, as in the cases above; the 41st makes it an
    // error with a message.
    const json tooLong = m_social.search(m_ann, std::string(41, 'n'));
    EXPECT_EQ(tooLong["result"], false);
    EXPECT_FALSE(tooLong.value("message", "").empty());
    // The byte 0xFF occurs in no valid UTF-8 text, so the search is refused.
    EXPECT_EQ(m_social.search(m_ann, "\xFF")["result"], false);
}

}

}
