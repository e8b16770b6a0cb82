/*
 * Scores finished boards that are written out as card texts, without playing a game, apart from
 * the last test. It works upwards: the royalty of a single row, then two boards against each
 * other, then fantasy land and the reading of the rules, and finally the prepared rules against
 * the plain ones. A total is row points plus scoop plus own royalties minus the other side's
 * royalties, so the two totals add to zero. Rule sets come from the built-in ones, from copies
 * with some keys replaced, or from short JSON texts, where a missing key has a meaning of its own.
 */
#include "GameTestSupport.h"

#include "server/game/Round.h"
#include "server/game/RoundScore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace server::game;
using gametest::board;
using gametest::builtinRules;
using gametest::rules;
using gametest::rulesWith;
using nlohmann::json;

namespace {

// Three rows as card codes joined by bars, and the royalty expected for the top, middle and bottom
// in that order.
struct RoyaltyCase {
    const char* top;
    const char* middle;
    const char* bottom;
    std::array<int, 3> expected;
};

// Asks for the royalty of each row by itself, without checking whether the board is mis-set. A
// case may therefore put five sixes in the middle over a full house at the bottom and still expect
// 50 and 6.
void expectRoyalties(const ScoringRules& scoring, std::initializer_list<RoyaltyCase> cases)
{
    for (const RoyaltyCase& c : cases) {
        const BoardValue value = board(c.top, c.middle, c.bottom);
        const std::array<int, 3> got { scoring.topRoyalty(value.rows[SHORT]), scoring.middleRoyalty(value.rows[MIDDLE]),
            scoring.bottomRoyalty(value.rows[LONG]) };
        EXPECT_EQ(got, c.expected) << c.top << " / " << c.middle << " / " << c.bottom;
    }
}

// Builds one side of a scoring call; inFantasy says whether that player is playing this round in
// fantasy land.
BoardPlay play(const char* top, const char* middle, const char* bottom, bool inFantasy = false)
{
    return BoardPlay { board(top, middle, bottom), inFantasy };
}

// Lets one EXPECT_EQ compare a whole score and print it readably when it fails.
json scoreJson(const RoundScore& score) { return score.toJson(); }

}

TEST(GameRoyalties, DefaultSetByRow)
{
    // Top pairs start to pay at sixes, one point more per rank: 6 gives 1, Q gives 7, A gives 9.
    // Top trips run from 10 for twos to 22 for aces. The same hand pays differently by row: a
    // flush is 8 in the middle and 4 at the bottom. A-2-3-4-5 in one suit counts as a straight
    // flush, worth 15 at the bottom. Repeated cards stand for hands that only a joker can make.
    expectRoyalties(rules(builtinRules("Default")), {
        { "2S|3D|4H", "AS|KD|9H|7C|3S", "AH|KH|9D|7S|2S", { 0, 0, 0 } },
        { "5S|5D|AH", "9S|9D|9H|7C|3S", "AH|2H|3H|4H|5H", { 0, 2, 15 } },
        { "6S|6D|2H", "2S|3D|4H|5C|6S", "2H|7H|9H|JH|KH", { 1, 4, 4 } },
        { "AS|AD|KH", "2S|7S|9S|JS|KS", "3S|3D|3H|2C|2S", { 9, 8, 6 } },
        { "2S|2D|2H", "3S|3D|3H|4C|4S", "5S|5D|5H|5C|9S", { 10, 12, 10 } },
        { "AS|AD|AH", "9H|10H|JH|QH|KH", "10S|JS|QS|KS|AS", { 22, 30, 25 } },
        { "QS|QD|2H", "10D|JD|QD|KD|AD", "7S|7D|7H|7C|7S", { 7, 50, 35 } },
        { "KS|KD|2H", "6S|6D|6H|6C|6S", "9S|9D|9H|4C|4D", { 8, 50, 6 } }, // five of a kind in the middle
        { "4S|4D|4H", "KS|KD|KH|KC|2S", "AS|AD|AH|AC|AS", { 12, 20, 35 } },
    });
}

TEST(GameRoyalties, CustomSetWithOlderTopTripsAndMissingKeys)
{
    // m_ShortTrips is one value for every rank, so trips of twos and of aces both give 7. The pair
    // table names only A and K, which leaves queens at 0.
    const std::string custom = R"({"m_ShortTrips":7,"m_ShortPairs":{"A":4,"K":3},"m_MiddleFlush":5,"m_LongStraight":1})";
    // A hand is paid under its own kind only: the royal flush at the bottom gives 0 here, although
    // a plain straight in that row gives 1.
    expectRoyalties(rules(custom), {
        { "AS|AD|2H", "2S|7S|9S|JS|KS", "AH|2H|3S|4C|5S", { 4, 5, 1 } },
        { "QS|QD|2H", "9S|9D|9H|7C|3S", "2H|7H|9H|JH|KH", { 0, 0, 0 } }, // absent keys count 0
        { "2S|2D|2H", "3S|3D|3H|4C|4S", "10S|JS|QS|KS|AS", { 7, 0, 0 } },
        { "AS|AD|AH", "2S|7S|9S|JS|KS", "AH|2H|3S|4C|5S", { 7, 5, 1 } },
    });
    // An empty per-rank table falls back to the single value; a filled one wins even without the rank.
    expectRoyalties(rules(R"({"m_ShortTrips":5,"m_ShortTrips2":{}})"), { { "9S|9D|9H", "AS|AD|AH|AC|2S", "2H|7H|9H|JH|KH", { 5, 0, 0 } } });
    // With a filled table the single value 5 is no longer looked at: nines are not listed, so they
    // give 0.
    expectRoyalties(rules(R"({"m_ShortTrips":5,"m_ShortTrips2":{"A":30}})"), { { "9S|9D|9H", "AS|AD|AH|AC|2S", "2H|7H|9H|JH|KH", { 0, 0, 0 } } });
}

TEST(GameRoundScore, RowsScoopAndRoyaltiesMakeTotalsThatAddToZero)
{
    const ScoringRules scoring = rules(builtinRules("Default"));
    // Top lost, middle and bottom won; first has a straight (4) in the middle and a flush (4) at the bottom.
    auto [one, two] = scoreBoards(play("2S|3D|4H", "2C|3C|4D|5S|6H", "2H|7H|9H|JH|KH"),
        play("5S|5D|AH", "AS|AD|9C|7C|3S", "KS|KD|KC|QC|JS"), scoring, false);
    EXPECT_EQ(scoreJson(one), json::parse(R"({"misset":"false","scoop":0,"shortHandStandard":-1,"middleHandStandard":1,
        "longHandStandard":1,"shortHand":0,"middleHand":4,"longHand":4,"punishmentBonus":false,"roundFinal":9,"fantasy":false})"));
    // First gets -1 + 1 + 1 for the rows and 4 + 4 in royalties, 9 in all. The scoop needs all
    // three rows, so there is none.
    EXPECT_EQ(two.roundFinal, -9);
    EXPECT_EQ(two.shortHandStandard, 1);
    EXPECT_EQ(two.longHand, 0); // trips at the bottom are worth 0 in the Default set

    // All three rows won: the scoop adds 3.
    auto [winner, loser] = scoreBoards(play("AS|KD|2H", "9S|9D|9H|7C|3S", "2H|7H|9H|JH|KH"),
        play("KS|QD|3H", "8S|8D|2C|4C|6S", "10S|10D|10C|QC|JS"), scoring, false);
    EXPECT_EQ(winner.scoop, 3);
    EXPECT_EQ(loser.scoop, -3);
    // Three rows, the scoop of 3, 2 for trips in the middle and 4 for the flush at the bottom.
    EXPECT_EQ(winner.roundFinal, 3 + 3 + 2 + 4);
    EXPECT_EQ(winner.roundFinal + loser.roundFinal, 0);

    // Equal rows are ties: no points either way.
    auto [left, right] = scoreBoards(play("2S|3D|4H", "AS|AD|9H|7C|3S", "KS|KD|KH|QC|JS"),
        play("2D|3S|4C", "AH|AC|9D|7S|3D", "KC|KH|KD|QS|JD"), scoring, false);
    // Both boards have the same ranks in other suits, and suits never break a tie.
    EXPECT_EQ(left.roundFinal, 0);
    EXPECT_EQ(right.roundFinal, 0);
    EXPECT_EQ(left.scoop, 0);
}

TEST(GameRoundScore, MissetBoardLosesEverythingAndEarnsNoRoyalty)
{
    const ScoringRules scoring = rules(builtinRules("Default"));
    // The first board holds a middle straight over a bottom pair: mis-set.
    const BoardPlay missetBoard = play("AS|AD|KH", "2C|3C|4D|5S|6H", "9S|9D|2H|4H|7C");
    // The good board is weak on top, four-high against a pair of aces, and wins that row anyway
    // because its opponent is mis-set.
    auto [bad, good] = scoreBoards(missetBoard, play("2S|3D|4S", "7S|7D|2D|3H|5C", "2H|7H|9H|JH|KH"), scoring, false);
    EXPECT_EQ(bad.toJson()["misset"], "true");
    // The aces on top and the straight in the middle would have paid 9 and 4; a mis-set board
    // forfeits both.
    EXPECT_EQ(bad.shortHand + bad.middleHand + bad.longHand, 0);
    EXPECT_EQ(bad.shortHandStandard, -1);
    EXPECT_EQ(bad.scoop, -3);
    // Three rows, the scoop and the flush's 4.
    EXPECT_EQ(good.roundFinal, 3 + 3 + 4);
    EXPECT_EQ(bad.roundFinal, -10);

    // Two mis-set boards cancel out: no row points, no scoop and no royalties for either side.
    auto [first, second] = scoreBoards(missetBoard, missetBoard, scoring, false);
    EXPECT_EQ(scoreJson(first), scoreJson(second));
    EXPECT_EQ(first.roundFinal, 0);
    EXPECT_EQ(first.scoop, 0);
    EXPECT_EQ(first.longHandStandard, 0);
}

TEST(GameRoundScore, RoyaltiesOnlyOnRowsWonWhenTheRulesSaySo)
{
    const BoardPlay first = play("2S|3D|4H", "9S|9D|9H|7C|3S", "2H|7H|9H|JH|KH");   // middle 2, bottom 4
    const BoardPlay second = play("5S|6D|8H", "QS|QD|QH|7D|3D", "3S|4S|6S|8S|10S"); // middle 2, bottom 4
    // The first board loses the top and middle and wins the bottom, -1 in row points. With
    // royalties on losing rows both sides have 2 + 4, which cancel, so its total is -1.
    auto [on, onOther] = scoreBoards(first, second, rules(builtinRules("Default")), false);
    EXPECT_EQ(on.middleHand, 2);
    EXPECT_EQ(on.longHand, 4);
    const std::string off = rulesWith(builtinRules("Default"), { { "m_royaltiesOnLosingHand", false } });
    // With the switch off, the first board keeps only the 4 from the bottom and the second only
    // the 2 from the middle. The first total becomes -1 + 4 - 2 = 1, so the switch can change who
    // wins the round.
    auto [lost, won] = scoreBoards(first, second, rules(off), false);
    EXPECT_EQ(lost.middleHand, 0); // middle lost
    EXPECT_EQ(lost.longHand, 4);   // bottom won (king-high flush)
    EXPECT_EQ(won.middleHand, 2);
    EXPECT_EQ(won.longHand, 0);
    EXPECT_EQ(lost.roundFinal + won.roundFinal, 0);
}

TEST(GameRoundScore, FantasyLandPlayerBelowZeroMultipliesBothTotals)
{
    const std::string doubled = rulesWith(builtinRules("Fantasy Land"), { { "m_fantasyLandLose", 2 } });
    const BoardPlay weak = play("2S|3D|4H", "6S|6D|2C|4C|7S", "8S|8D|3C|5C|9S");
    const BoardPlay strong = play("5S|6D|8H", "QS|QD|QH|7D|3D", "2H|7H|9H|JH|KH");
    // Same cards as weak, with the fantasy flag set. The flag belongs to one player, but the
    // factor applies to both totals, otherwise they would no longer add to zero.
    auto [punished, other] = scoreBoards({ weak.board, true }, strong, rules(doubled), false);
    EXPECT_TRUE(punished.punishmentBonus);
    EXPECT_FALSE(other.punishmentBonus);
    // The plain total is 12: three rows, the scoop, 2 for trips and 4 for the flush. Doubled it is
    // 24.
    EXPECT_EQ(other.roundFinal, 2 * (3 + 3 + 2 + 4));
    EXPECT_EQ(punished.roundFinal, -other.roundFinal);
    EXPECT_EQ(punished.shortHandStandard, -1); // the row points themselves stay unmultiplied

    // Not punished when the fantasy-land player wins, nor when the loser was not in fantasy land.
    EXPECT_FALSE(scoreBoards(strong, { weak.board, false }, rules(doubled), false).second.punishmentBonus);
    // The fantasy player wins here, so the factor is not applied and the total stays 12.
    const RoundScore winner = scoreBoards({ strong.board, true }, weak, rules(doubled), false).first;
    EXPECT_FALSE(winner.punishmentBonus);
    EXPECT_EQ(winner.roundFinal, 12);
}

TEST(GameFantasyLand, EntryAndStayByTheExampleHands)
{
    const ScoringRules fantasy = rules(builtinRules("Fantasy Land")); // enter Q's, stay trips / full house / quads
    struct Case {
        const char* top;
        const char* middle;
        const char* bottom;
        bool inFantasy;
        bool earns;
    };
    // Entry looks at the top row, where queens or better or any trips will do, provided the board
    // is not mis-set. Staying has a separate bar for each row: trips on top, a full house in the
    // middle, quads at the bottom. In the last case a full house at the bottom and trips in the
    // middle each fall one step short.
    const Case cases[] = {
        { "QS|QD|2H", "KS|KD|3C|4C|7S", "AS|AD|AH|5C|9S", false, true },
        { "QH|QC|2S", "KS|KD|3C|4C|7S", "AS|AD|AH|5C|9S", false, true },   // other suits than the example
        { "JS|JD|AH", "KS|KD|3C|4C|7S", "AS|AD|AH|5C|9S", false, false },
        { "2S|2D|2H", "3S|3D|3H|4C|7S", "AS|AD|AH|5C|5S", false, true },
        { "QS|QD|2H", "JS|JD|3C|4C|7S", "AS|AD|AH|5C|9S", false, false },  // mis-set never enters
        { "QS|QD|2H", "KS|KD|3C|4C|7S", "AS|AD|AH|5C|9S", true, false },   // in fantasy land only the stay rules count
        { "2S|2D|2H", "3S|3D|3H|4C|7S", "AS|AD|AH|5C|5S", true, true },    // top trips
        { "QS|KD|2H", "3S|3D|3H|4C|4S", "AS|AD|AH|5C|5S", true, true },    // middle full house
        { "QS|KD|2H", "3S|3D|3H|4C|7S", "AS|AD|AH|AC|5S", true, true },    // bottom quads
        { "QS|KD|2H", "3S|3D|3H|4C|7S", "AS|AD|AH|5C|5S", true, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(earnsFantasyLand(board(c.top, c.middle, c.bottom), c.inFantasy, fantasy), c.earns)
            << c.top << " / " << c.middle << " / " << c.bottom << (c.inFantasy ? " in fantasy land" : "");
    // The same queens earn nothing when the rule set has no fantasy land.
    EXPECT_FALSE(earnsFantasyLand(board("QS|QD|2H", "KS|KD|3C|4C|7S", "AS|AD|AH|5C|9S"), false, rules(builtinRules("Default"))));

    // Never earned in the game's last round.
    const BoardPlay queens = play("QS|QD|2H", "KS|KD|3C|4C|7S", "AS|AD|AH|5C|9S");
    const BoardPlay other = play("2S|3D|4H", "6S|6D|2C|4C|7S", "8S|8D|3C|5C|9S");
    // The last argument says whether this is the final round; the boards are the same in both
    // calls.
    EXPECT_TRUE(scoreBoards(queens, other, fantasy, false).first.fantasy);
    EXPECT_FALSE(scoreBoards(queens, other, fantasy, true).first.fantasy);
}

TEST(GameRules, SwitchesNumbersAndTheCreationCheck)
{
    // Reading is lenient: the number 1 turns a switch on, the text "true" does not, 2.0 reads as
    // 2, and a round count of 0 is raised to 1.
    const ScoringRules set = rules(R"({"m_jokers":1,"m_pineapple":"true","m_fantasyLand":true,"m_win":2.0,"m_rounds":0})");
    EXPECT_TRUE(set.jokers());
    EXPECT_FALSE(set.pineapple());
    EXPECT_TRUE(set.fantasyLand());
    EXPECT_FALSE(set.fantasyLandVisible());
    // Missing keys fall back to different defaults: royalties on losing rows are on, the scoop is
    // 0, and the fantasy factor is 1, which leaves totals unchanged.
    EXPECT_TRUE(set.royaltiesOnLosingHand());
    EXPECT_EQ(set.win(), 2);
    EXPECT_EQ(set.scoop(), 0);
    EXPECT_EQ(set.rounds(), 1);
    EXPECT_EQ(set.fantasyLandLose(), 1);

    // refusal gives no value when the rules may be used to create a game, and a message otherwise.
    // It is stricter than reading, which accepts the round count of 0 that is refused below.
    for (const char* name : { "Default", "Fantasy Land", "Wild Joker ", "Pineapple", "Wild Pineapple" })
        EXPECT_FALSE(ScoringRules::refusal(builtinRules(name))) << name;
    // The last three texts keep m_rounds at 10, so what gets them refused is the negative win, the
    // fractional scoop or the table entry of 101.
    const char* refused[] = { "", "[]", "{", R"({"m_rounds":0})", R"({"m_rounds":101})", R"({"m_win":1})",
        R"({"m_rounds":10,"m_win":-1})", R"({"m_rounds":10,"m_scoop":1.5})", R"({"m_rounds":10,"m_ShortPairs":{"A":101}})" };
    for (const char* text : refused) {
        std::optional<std::string> refusal = ScoringRules::refusal(text);
        ASSERT_TRUE(refusal) << text;
        EXPECT_FALSE(refusal->empty());
    }
    EXPECT_FALSE(ScoringRules::read("not json"));
}

TEST(GameRoundScore, PreparedRulesScoreEveryRoundAsTheRulesTextDoes)
{
    // Many dealt boards (mis-set ones among them) under rules that differ in each number scoring reads.
    const std::string fantasy = builtinRules("Fantasy Land");
    const std::string sets[] = {
        builtinRules("Default"),
        rulesWith(fantasy, { { "m_fantasyLandLose", 2 }, { "m_royaltiesOnLosingHand", false }, { "m_win", 2 }, { "m_scoop", 5 } }),
        R"({"m_rounds":3,"m_fantasyLand":1,"m_fantasyHand":"KD|KS|2C","m_ShortTrips":7,"m_ShortPairs":{"A":4},"m_MiddleFlush":5})",
    };
    // All 52 codes without a joker. The same vector is shuffled again for each deal and not
    // rebuilt.
    std::vector<std::string> deck;
    for (char suit : { 'C', 'D', 'H', 'S' }) {
        for (int rank = 2; rank <= ACE; ++rank)
            deck.push_back(cardCode(Card { rank, suit }));
    }
    // A fixed seed repeats the same deals from run to run. How std::shuffle uses the generator is
    // up to the standard library, so another library may deal other boards; the comparison holds
    // for any deal.
    std::mt19937 shuffle(7);
    auto rowOf = [&](std::size_t from, std::size_t size) {
        return std::vector<std::string>(deck.begin() + static_cast<long>(from), deck.begin() + static_cast<long>(from + size));
    };
    for (const std::string& text : sets) {
        const ScoringRules scoring = rules(text);
        // Built once per rule set and used for all 300 deals, so anything it kept from one round
        // would show up in a later one.
        const PreparedRules prepared(scoring);
        for (int deal = 0; deal < 300; ++deal) {
            std::shuffle(deck.begin(), deck.end(), shuffle);
            Game game = newInvitation("1", "a", "b");
            // Rounds cycle through 1, 2 and 3. The last rule set has three rounds, so its final
            // round, where no fantasy land can be earned, is covered too.
            game.m_round = 1 + deal % 3;
            // The flag is stored under the round before and is true on even deals. Deal 4, for
            // example, is round 2 with key "1" set to true.
            game.m_fantasyLand = std::map<std::string, std::map<std::string, bool>> { { "a", { { std::to_string(game.round() - 1), deal % 2 == 0 } } } };
            for (const char* id : { "a", "b" }) {
                TarrowindHand& board = game.m_playerHands[id];
                // Player a takes cards 0 to 12 and b takes 13 to 25, so the boards never share a
                // card. Within each block the rows begin at offsets 0, 3 and 8.
                const std::size_t from = id[0] == 'a' ? 0 : 13;
                board.m_rows = { rowOf(from, 3), rowOf(from + 3, 5), rowOf(from + 8, 5) };
            }
            // Both paths must give the same detail text, which compares what it lists for both
            // players at once. The message names the rule set and the deal, enough to find a
            // failing board again.
            EXPECT_EQ(scoreDetailText(scoreRound(game, prepared).value()), scoreDetailText(scoreRound(game, scoring).value()))
                << text << " deal " << deal;
        }
    }
}
