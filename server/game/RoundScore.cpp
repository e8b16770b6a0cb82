/*
 * Scores a finished round by comparing two completed boards, giving each player a breakdown and a
 * total. A record's boards are ranked, then each is priced on its own (row strengths, royalties,
 * fantasy land), and settle compares the two priced boards. Pricing has two forms, one reading
 * HandValues through ScoringRules and one reading table ranks through PreparedRules; both feed the
 * same settle, so the arithmetic exists once. Missing players, hands or complete boards come back
 * as an error before any scoring happens.
 */
#include "server/game/RoundScore.h"

#include "server/game/BoardRanks.h"
#include "server/game/Game.h"
#include "server/game/JsonText.h"

namespace server::game {

namespace {

// The points of the rules that every round needs.
struct Points {
    int win { 0 };
    int scoop { 0 };
    int fantasyLandLose { 1 };
    bool royaltiesOnLosingHand { true };
};

// One board as the scoring meets it, its prices already read: row strengths (any numbers that order
// rows as the rules do), the royalty of each row, and whether it earns fantasy land.
struct PricedBoard {
    // Comparable only between boards priced by the same overload of priced: one fills in key()
    // values, the other table ranks.
    std::array<std::uint32_t, 3> strengths {};
    std::array<int, 3> royalties {};
    bool playedInFantasyLand { false };
    bool earnsFantasyLand { false };
    // Equal neighbouring rows are still in order: strengths 4, 9, 9 from top to bottom pass, while
    // 10, 9, 12 is mis-set because the top beats the middle.
    bool misset() const { return strengths[LONG] < strengths[MIDDLE] || strengths[MIDDLE] < strengths[SHORT]; }
};

// The fantasy-land thresholds, each read from the rules at most once per scoring.
class Thresholds {
public:
    explicit Thresholds(const ScoringRules& rules)
        : m_rules(rules)
    {
    }
    bool met(const HandValue& row, FantasyThreshold which)
    {
        // The outer optional says whether the threshold was looked up, the inner whether the rules
        // hold a usable one. An absent threshold is therefore remembered too, and no row meets it.
        std::optional<std::optional<HandValue>>& slot = m_read[static_cast<int>(which)];
        if (!slot)
            slot = m_rules.threshold(which);
        return *slot && row >= **slot;
    }

private:
    // A reference, so the rules must outlive this object.
    const ScoringRules& m_rules;
    std::array<std::optional<std::optional<HandValue>>, 4> m_read;
};

bool earns(const BoardValue& board, bool playedInFantasyLand, Thresholds& thresholds, bool fantasyLand)
{
    if (!fantasyLand || board.isMisset())
        return false;
    // Entering depends on the top row alone. A board already played in fantasy land stays by
    // meeting any one of three thresholds, and those after the first one met are not read.
    if (!playedInFantasyLand)
        return thresholds.met(board.rows[SHORT], FantasyThreshold::ENTER);
    return thresholds.met(board.rows[SHORT], FantasyThreshold::STAY_TOP)
        || thresholds.met(board.rows[MIDDLE], FantasyThreshold::STAY_MIDDLE)
        || thresholds.met(board.rows[LONG], FantasyThreshold::STAY_BOTTOM);
}

// Rows won (+1), lost (-1) or tied (0) by the first board; a mis-set board loses every row to one that isn't.
std::array<int, 3> rowOutcomes(const PricedBoard& first, const PricedBoard& second)
{
    const bool firstMisset = first.misset(), secondMisset = second.misset();
    // With both boards mis-set, no row is won, so there is no scoop and no royalty either.
    if (firstMisset && secondMisset)
        return { 0, 0, 0 };
    if (firstMisset)
        return { -1, -1, -1 };
    if (secondMisset)
        return { 1, 1, 1 };
    std::array<int, 3> outcomes {};
    for (int row = SHORT; row <= LONG; ++row)
        outcomes[row] = first.strengths[row] == second.strengths[row] ? 0 : first.strengths[row] > second.strengths[row] ? 1 : -1;
    return outcomes;
}

// Rows and scoop, then the royalties that count: none when mis-set, and only on rows won when the rules say so.
RoundScore rowsScoopAndRoyalties(const PricedBoard& side, const std::array<int, 3>& outcomes, const Points& points)
{
    RoundScore score;
    score.misset = side.misset();
    score.shortHandStandard = outcomes[SHORT] * points.win;
    score.middleHandStandard = outcomes[MIDDLE] * points.win;
    score.longHandStandard = outcomes[LONG] * points.win;
    const int sum = outcomes[SHORT] + outcomes[MIDDLE] + outcomes[LONG];
    // The sum reaches 3 or -3 only when one side takes all three rows; two wins and a loss give 1,
    // two wins and a tie give 2, and neither is a scoop.
    score.scoop = sum == 3 ? points.scoop : sum == -3 ? -points.scoop : 0;
    if (score.misset)
        return score;
    // A tied row is not a won one, so with the switch off its royalties count for neither player.
    auto counts = [&](int row) { return points.royaltiesOnLosingHand || outcomes[row] == 1; };
    score.shortHand = counts(SHORT) ? side.royalties[SHORT] : 0;
    score.middleHand = counts(MIDDLE) ? side.royalties[MIDDLE] : 0;
    score.longHand = counts(LONG) ? side.royalties[LONG] : 0;
    return score;
}

// Each side's breakdown is built from its own view of the outcomes, but the total is worked out
// once and negated for the other side. With win 1 and scoop 3, a first board that takes all three
// rows with royalties of 6 against 2 gets 3 + 3 + 4 = 10, and the second -10.
std::pair<RoundScore, RoundScore> settle(const PricedBoard& first, const PricedBoard& second, const Points& points, bool lastRound)
{
    const std::array<int, 3> outcomes = rowOutcomes(first, second);
    const std::array<int, 3> against { -outcomes[SHORT], -outcomes[MIDDLE], -outcomes[LONG] };
    RoundScore one = rowsScoopAndRoyalties(first, outcomes, points);
    RoundScore two = rowsScoopAndRoyalties(second, against, points);

    const long long royaltyDifference = one.shortHand + one.middleHand + one.longHand
        - (two.shortHand + two.middleHand + two.longHand);
    one.roundFinal = one.shortHandStandard + one.middleHandStandard + one.longHandStandard + one.scoop + royaltyDifference;
    two.roundFinal = -one.roundFinal;

    // Both flags are read before the multiplication. The totals are opposite, so at most one flag
    // is set, and a total of 0 sets neither. Both totals are then multiplied to keep their sum at
    // zero: with a multiplier of 2, 10 and -10 become 20 and -20.
    one.punishmentBonus = first.playedInFantasyLand && one.roundFinal < 0;
    two.punishmentBonus = second.playedInFantasyLand && two.roundFinal < 0;
    if (one.punishmentBonus || two.punishmentBonus) {
        one.roundFinal *= points.fantasyLandLose;
        two.roundFinal *= points.fantasyLandLose;
    }
    one.fantasy = !lastRound && first.earnsFantasyLand;
    two.fantasy = !lastRound && second.earnsFantasyLand;
    return { one, two };
}

PricedBoard priced(const BoardPlay& play, const ScoringRules& rules, Thresholds& thresholds)
{
    const BoardValue& board = play.board;
    PricedBoard side;
    side.strengths = { board.rows[SHORT].key(), board.rows[MIDDLE].key(), board.rows[LONG].key() };
    side.playedInFantasyLand = play.playedInFantasyLand;
    if (!side.misset()) {
        side.royalties = { rules.topRoyalty(board.rows[SHORT]), rules.middleRoyalty(board.rows[MIDDLE]),
            rules.bottomRoyalty(board.rows[LONG]) };
    }
    side.earnsFantasyLand = earns(board, play.playedInFantasyLand, thresholds, rules.fantasyLand());
    return side;
}

PricedBoard priced(const BoardRanks& ranks, bool playedInFantasyLand, const PreparedRules& rules)
{
    PricedBoard side;
    side.strengths = { ranks.rows[SHORT], ranks.rows[MIDDLE], ranks.rows[LONG] };
    side.playedInFantasyLand = playedInFantasyLand;
    if (!side.misset()) {
        side.royalties = { rules.royalty(SHORT, ranks.rows[SHORT]), rules.royalty(MIDDLE, ranks.rows[MIDDLE]),
            rules.royalty(LONG, ranks.rows[LONG]) };
    }
    side.earnsFantasyLand = rules.earnsFantasyLand(ranks, playedInFantasyLand);
    return side;
}

// The IDs are references into the record, so this must not outlive the Game it was made from.
struct RankedBoards {
    const std::string& firstID;
    const std::string& secondID;
    BoardRanks first;
    BoardRanks second;
};

Expected<RankedBoards> rankBoards(const Game& game)
{
    if (!game.m_players)
        return fail("The game has no players.");
    const std::string& firstID = (*game.m_players)[0];
    const std::string& secondID = (*game.m_players)[1];
    const TarrowindHand* firstHand = game.hand(firstID);
    const TarrowindHand* secondHand = game.hand(secondID);
    if (!firstHand || !secondHand)
        return fail("The game lacks a player's hand.");
    const std::optional<BoardRanks> firstRanks = rankBoard(*firstHand);
    const std::optional<BoardRanks> secondRanks = rankBoard(*secondHand);
    if (!firstRanks || !secondRanks)
        return fail("Both boards must be complete before the round is scored.");
    return RankedBoards { firstID, secondID, *firstRanks, *secondRanks };
}

}

nlohmann::json RoundScore::toJson() const
{
    return nlohmann::json {
        { "misset", misset ? "true" : "false" },
        { "scoop", scoop },
        { "shortHandStandard", shortHandStandard },
        { "middleHandStandard", middleHandStandard },
        { "longHandStandard", longHandStandard },
        { "shortHand", shortHand },
        { "middleHand", middleHand },
        { "longHand", longHand },
        { "punishmentBonus", punishmentBonus },
        { "roundFinal", roundFinal },
        { "fantasy", fantasy },
    };
}

std::string scoreDetailText(const RoundScores& scores)
{
    // An explicit object, so that an empty map of scores gives {} rather than null.
    nlohmann::json detail = nlohmann::json::object();
    for (const auto& [id, score] : scores)
        detail[id] = score.toJson();
    return dumpJson(detail);
}

bool earnsFantasyLand(const BoardValue& board, bool playedInFantasyLand, const ScoringRules& rules)
{
    Thresholds thresholds(rules);
    return earns(board, playedInFantasyLand, thresholds, rules.fantasyLand());
}

std::pair<RoundScore, RoundScore> scoreBoards(const BoardPlay& first, const BoardPlay& second,
    const ScoringRules& rules, bool lastRound)
{
    // One cache serves both boards, so a threshold hand that both ask for is parsed once.
    Thresholds thresholds(rules);
    const Points points { rules.win(), rules.scoop(), rules.fantasyLandLose(), rules.royaltiesOnLosingHand() };
    return settle(priced(first, rules, thresholds), priced(second, rules, thresholds), points, lastRound);
}

Expected<RoundScores> scoreRound(const Game& game, const ScoringRules& rules)
{
    Expected<RankedBoards> boards = rankBoards(game);
    if (!boards)
        return fail(boards.error());
    // ScoringRules prices HandValues, so the ranks are turned back into values here; the
    // PreparedRules overload skips that step.
    auto values = [](const BoardRanks& ranks) {
        return BoardValue { { valueOfRank(ranks.rows[SHORT]), valueOfRank(ranks.rows[MIDDLE]), valueOfRank(ranks.rows[LONG]) } };
    };
    // In a game of 3 rounds, round 3 counts as the last, and nobody earns fantasy land in it.
    auto [one, two] = scoreBoards({ values(boards->first), game.isInFantasyLand(boards->firstID) },
        { values(boards->second), game.isInFantasyLand(boards->secondID) }, rules, game.round() >= rules.rounds());
    return RoundScores { { boards->firstID, one }, { boards->secondID, two } };
}

Expected<RoundScores> scoreRound(const Game& game, const PreparedRules& rules)
{
    Expected<RankedBoards> boards = rankBoards(game);
    if (!boards)
        return fail(boards.error());
    const Points points { rules.win, rules.scoop, rules.fantasyLandLose, rules.royaltiesOnLosingHand };
    auto [one, two] = settle(priced(boards->first, game.isInFantasyLand(boards->firstID), rules),
        priced(boards->second, game.isInFantasyLand(boards->secondID), rules), points, game.round() >= rules.rounds);
    return RoundScores { { boards->firstID, one }, { boards->secondID, two } };
}

}
