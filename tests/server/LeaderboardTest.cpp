// The lifetime and weekly boards over games finished on the real server at set times.

#include "tests/server/SocialTestSupport.h"

#include <gtest/gtest.h>

namespace servertest {

namespace {

using nlohmann::json;

// 2024-01-08 00:00:00 UTC, a Monday.
constexpr std::int64_t MONDAY = 1704672000;

// One expected row of a win board. The rank is the row's place in the expected list, and ties have
// no field because expectWinBoard takes them to be 0.
struct Ranked {
    std::string alias;
    int won;
    int loss;
};

// The weekly boards are asked for as Bob, who is also the usual opponent, so his own row turns up
// in many expectations. m_social is built on m_server and m_bob is an account on it, so m_server
// has to stay declared first.
class LeaderboardTest : public ::testing::Test {
protected:
    TestServer m_server;
    SocialTable m_social { m_server };
    Login m_bob { m_server.createAccount("bob@example.com", "secret", "Bob") };

    Login player(const std::string& alias)
    {
        return m_server.createAccount(alias + "@example.com", "secret", alias);
    }

    // Plays whole games one after another, each ended by a give-up that counts as a win for the
    // first player. The default rules leave pineapple and jokers off.
    void wins(const Login& winner, const Login& loser, int games, const std::string& rules = rulesWith(false, false, 1))
    {
        for (int game = 0; game < games; ++game)
            m_social.gameWonByGiveUp(winner, loser, rules);
    }

    // The script takes its switches as the strings "1" and "0", so the bools are turned into those
    // here. The server's clock at the time of the call decides which week is meant, so a test sets
    // the clock first.
    json weekly(bool lastWeek, bool pineapple, bool jokers, bool pointsPerRound)
    {
        return m_server.postAs(m_bob, "getWeeklyLeaderboard.php",
            { { "lastWeek", lastWeek ? "1" : "0" }, { "pineapple", pineapple ? "1" : "0" },
                { "jokers", jokers ? "1" : "0" }, { "pointsPerRound", pointsPerRound ? "1" : "0" } });
    }
};

// Ranks must run 1, 2, 3 without sharing, even when players tie. An expected player needs at least
// one game: 0 won and 0 lost would make the rate 0 / 0, which is not a number and equals nothing.
void expectWinBoard(const json& board, const std::vector<Ranked>& expected, const std::string& what)
{
    // The ASSERT lines leave only this function, not the calling test. They keep the loop from
    // indexing a reply that is no array or is too short.
    ASSERT_TRUE(board.is_array()) << what << ": " << board.dump();
    ASSERT_EQ(board.size(), expected.size()) << what << ": " << board.dump();
    for (size_t at = 0; at < expected.size(); ++at) {
        const json& row = board[at];
        EXPECT_EQ(row["rank"], at + 1) << what;
        EXPECT_EQ(row["alias"], expected[at].alias) << what << " row " << at;
        EXPECT_EQ(row["won"], expected[at].won) << what << " row " << at;
        EXPECT_EQ(row["loss"], expected[at].loss) << what << " row " << at;
        EXPECT_EQ(row["tie"], 0) << what;
        EXPECT_DOUBLE_EQ(row["win_rate"].get<double>(), double(expected[at].won) / (expected[at].won + expected[at].loss))
            << what;
    }
}

// Bob wins 2 + 2 = 4 games and loses 6 + 5 + 3 + 3 + 4 = 21, a rate of 4 / 25 = 0.16. Ann and Cid
// both have rate 1, so 6 wins go before 5. Abe and Zed both have 3 wins in 5 games, so the alias
// decides. Dee won 4 of 4 but is one game short of a row, though her games still count among Bob's
// losses.
TEST_F(LeaderboardTest, TheLifetimeBoardRanksByWinRateThenWinsThenAliasFromFiveGames)
{
    const Login ann = player("Ann"), cid = player("Cid"), zed = player("Zed"), abe = player("Abe"), dee = player("Dee");
    wins(ann, m_bob, 6);
    wins(cid, m_bob, 5);
    wins(zed, m_bob, 3);
    wins(m_bob, zed, 2);
    wins(abe, m_bob, 3);
    wins(m_bob, abe, 2);
    wins(dee, m_bob, 4);

    const json board = m_server.postAs(m_bob, "getLeaderboard.php", {});
    expectWinBoard(board, { { "Ann", 6, 0 }, { "Cid", 5, 0 }, { "Abe", 3, 2 }, { "Zed", 3, 2 }, { "Bob", 4, 21 } },
        "lifetime");
    // Comparing the whole object also fails on a missing or an extra field. JSON numbers compare
    // by value, so win_rate may arrive as 1 or 1.0.
    EXPECT_EQ(board[0], (json { { "rank", 1 }, { "player_id", ann.playerID }, { "alias", "Ann" }, { "avatar_id", "5" },
                            { "location", "Somewhere" }, { "won", 6 }, { "loss", 0 }, { "tie", 0 }, { "win_rate", 1 } }));
    EXPECT_EQ(m_server.post("getLeaderboard.php", {})["relogin"], true);
}

TEST_F(LeaderboardTest, TiedPlayersRankByAliasIgnoringCaseOnEveryBoard)
{
    // The accounts are made, and win, in an order that is not alphabetical, so neither order can
    // pass for the sort by alias. Zed comes last for his rate of 0 / 20, and Bob, who plays no
    // game, has no row.
    const Login dee = player("dee"), abe = player("Abe"), cid = player("cid"), bea = player("Bea"), zed = player("Zed");
    m_server.clock().set(MONDAY + 3600);
    for (const Login* winner : { &dee, &abe, &cid, &bea })
        wins(*winner, zed, 5);

    const std::vector<Ranked> expected { { "Abe", 5, 0 }, { "Bea", 5, 0 }, { "cid", 5, 0 }, { "dee", 5, 0 }, { "Zed", 0, 20 } };
    expectWinBoard(m_server.postAs(m_bob, "getLeaderboard.php", {}), expected, "lifetime");
    expectWinBoard(weekly(false, false, false, false), expected, "weekly");
}

// A game's pineapple and jokers values together pick the one win board it counts on. One game is
// enough for a row here, unlike on the lifetime board.
TEST_F(LeaderboardTest, WeeklyWinBoardsTakeTheWeekEachGameFinishedInAndItsSwitches)
{
    const Login old = player("Old"), w00 = player("Plain"), w01 = player("Joker"), w10 = player("Pine"),
                w11 = player("Both");
    // A game finishes one second after the time set, so MONDAY - 2 gives the last second of the
    // old week.
    m_server.clock().set(MONDAY - 2);
    wins(old, m_bob, 1);   // finished on Sunday 23:59:59
    // This game starts on Sunday and finishes on Monday, which shows that the finish decides the
    // week.
    m_server.clock().set(MONDAY - 1);
    wins(w00, m_bob, 1);   // finished on Monday 00:00:00
    wins(w01, m_bob, 1, rulesWith(false, true, 1));
    wins(w10, m_bob, 1, rulesWith(true, false, 1));
    json both = json::parse(rulesWith(true, true, 1));
    both["m_pineapple"] = 1;
    wins(w11, m_bob, 1, both.dump());
    json neither = json::parse(rulesWith(false, false, 1));
    // The text leaves jokers off, so this game becomes Plain's second win instead of one for the
    // jokers board.
    neither["m_jokers"] = "true";   // only true or 1 turn a switch on
    wins(w00, m_bob, 1, neither.dump());

    // The last second of the same week: six days of 86400 seconds plus 86399.
    m_server.clock().set(MONDAY + 6 * 86400 + 86399);
    expectWinBoard(weekly(false, false, false, false), { { "Plain", 2, 0 }, { "Bob", 0, 2 } }, "this week, plain");
    expectWinBoard(weekly(false, false, true, false), { { "Joker", 1, 0 }, { "Bob", 0, 1 } }, "this week, jokers");
    expectWinBoard(weekly(false, true, false, false), { { "Pine", 1, 0 }, { "Bob", 0, 1 } }, "this week, pineapple");
    expectWinBoard(weekly(false, true, true, false), { { "Both", 1, 0 }, { "Bob", 0, 1 } }, "this week, both");
    expectWinBoard(weekly(true, false, false, false), { { "Old", 1, 0 }, { "Bob", 0, 1 } }, "last week, plain");
    expectWinBoard(weekly(true, true, true, false), {}, "last week, both");

    // One second later the week turns, and the same games move to last week's board.
    m_server.clock().set(MONDAY + 7 * 86400);
    expectWinBoard(weekly(true, false, false, false), { { "Plain", 2, 0 }, { "Bob", 0, 2 } }, "a week later");
    expectWinBoard(weekly(false, false, false, false), {}, "a new week");
}

TEST_F(LeaderboardTest, ThePointsPerRoundBoardAveragesTheRoundsScoredThisWeekFromTen)
{
    const Login ann = player("Ann"), carol = player("Carol");
    m_server.clock().set(MONDAY - 100);
    const std::string lastWeek = m_social.play().startGame(ann, m_bob, rulesWith(false, false, 1));
    m_social.play().playRound(ann, m_bob, lastWeek, false);

    m_server.clock().set(MONDAY + 100);
    // Plays one-round games against Bob and returns the player's summed points. Each game is new,
    // so its total after the round is that round's points.
    const auto playRounds = [&](const Login& player, int rounds) {
        long long points = 0;
        for (int i = 0; i < rounds; ++i) {
            m_server.clock().set(m_server.clock().now() + 1); // a game id is its creator's id after the time
            const std::string game = m_social.play().startGame(player, m_bob, rulesWith(false, false, 1));
            const json over = m_social.play().playRound(player, m_bob, game, false);
            // m_currentTotalScore is a string that itself holds JSON, keyed by player id, hence
            // the second parse.
            points += json::parse(gameDataOf(over)["m_currentTotalScore"].get<std::string>())[player.playerID]
                          .get<long long>();
        }
        return points;
    };
    const long long annPoints = playRounds(ann, 10);
    const long long carolPoints = playRounds(carol, 9);
    for (int game = 0; game < 3; ++game) // a round cut short by a give-up was never scored, so it counts for nobody
        m_social.gameGivenUp(ann, m_bob);

    const json board = weekly(false, false, false, true);
    ASSERT_TRUE(board.is_array()) << board.dump();
    ASSERT_EQ(board.size(), 2u) << "Carol has 9 rounds only: " << board.dump();
    // The two scores of a round add up to zero, so Bob has the opposite of what Ann and Carol
    // made, over 10 + 9 = 19 rounds. With 30 and 8 points Ann would average 3 and Bob -38 / 19 =
    // -2.
    const double annAverage = annPoints / 10.0, bobAverage = -(annPoints + carolPoints) / 19.0;
    // The scores come out of play, so the expected order is worked out rather than fixed.
    const bool annFirst = annAverage > bobAverage;
    const json& annRow = board[annFirst ? 0 : 1];
    const json& bobRow = board[annFirst ? 1 : 0];
    EXPECT_EQ(annRow["player_id"], ann.playerID);
    EXPECT_EQ(annRow["total_rounds"], 10) << "last week's round is not counted";
    EXPECT_DOUBLE_EQ(annRow["points_per_round"].get<double>(), annAverage);
    EXPECT_EQ(bobRow["total_rounds"], 19);
    EXPECT_DOUBLE_EQ(bobRow["points_per_round"].get<double>(), bobAverage);
    EXPECT_EQ(board[0]["rank"], 1);
    EXPECT_EQ(board[1]["rank"], 2);
    EXPECT_FALSE(annRow.contains("won")) << "this board draws no record lines";

    EXPECT_EQ(weekly(false, true, false, true), json::array());
    EXPECT_EQ(weekly(true, false, false, true), json::array()) << "one round last week is below the minimum";
}

TEST_F(LeaderboardTest, GuestsThatAcceptAndGiveUpAtOncePutTheirCreatorOnNoBoard)
{
    const Login ann = player("Ann");
    // If these games counted, Ann would show 12 wins beside her 5 losses. The guests are separate
    // accounts, so with Bob she ends up with 12 + 1 = 13 past opponents.
    for (int guest = 0; guest < 12; ++guest)
        m_social.gameGivenUp(ann, m_server.createGuest());
    wins(m_bob, ann, 5);

    expectWinBoard(m_server.postAs(m_bob, "getLeaderboard.php", {}), { { "Bob", 5, 0 }, { "Ann", 0, 5 } }, "lifetime");
    expectWinBoard(weekly(false, false, false, false), { { "Bob", 5, 0 }, { "Ann", 0, 5 } }, "this week");
    const json annSeen = elementWith(m_social.opponents(m_bob), "player_id", ann.playerID);
    EXPECT_EQ(annSeen["overallRecord"][0]["loss"], 5) << annSeen.dump();
    EXPECT_EQ(annSeen["overallRecord"][0]["won"], 0) << annSeen.dump();
    // The games stay in the games list and as past opponents.
    EXPECT_EQ(m_social.opponents(ann).size(), 13u);
}

TEST_F(LeaderboardTest, AWeeklyRequestWithBadSwitchesIsRefused)
{
    // The switches are checked strictly: a number other than 0 or 1, the word true and a missing
    // field are all refused, so a missing switch does not mean off.
    for (const Fields& fields : std::vector<Fields> {
             { { "lastWeek", "2" }, { "pineapple", "0" }, { "jokers", "0" }, { "pointsPerRound", "0" } },
             { { "lastWeek", "-1" }, { "pineapple", "0" }, { "jokers", "0" }, { "pointsPerRound", "0" } },
             { { "lastWeek", "0" }, { "pineapple", "true" }, { "jokers", "0" }, { "pointsPerRound", "0" } },
             { { "lastWeek", "0" }, { "pineapple", "0" }, { "pointsPerRound", "0" } },
         }) {
        const json reply = m_server.postAs(m_bob, "getWeeklyLeaderboard.php", fields);
        EXPECT_EQ(reply["result"], false) << reply.dump();
        EXPECT_FALSE(reply.value("message", "").empty());
    }
}

}

}
