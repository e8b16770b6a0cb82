#include "server/game/RoundScore.h"

#include "server/game/Game.h"
#include "server/game/JsonText.h"

namespace server::game {

namespace {

int compareRows(const HandValue& mine, const HandValue& theirs)
{
    if (mine == theirs)
        return 0;
    return mine > theirs ? 1 : -1;
}

std::array<int, 3> royalties(const BoardValue& board, const ScoringRules& rules)
{
    return { rules.topRoyalty(board.rows[SHORT]), rules.middleRoyalty(board.rows[MIDDLE]),
        rules.bottomRoyalty(board.rows[LONG]) };
}

bool meets(const HandValue& row, std::optional<HandValue> threshold) { return threshold && row >= *threshold; }

// Rows won (+1), lost (-1) or tied (0) by the first board; a mis-set board loses every row to one that isn't.
std::array<int, 3> rowOutcomes(const BoardValue& first, const BoardValue& second)
{
    const bool firstMisset = first.isMisset();
    const bool secondMisset = second.isMisset();
    if (firstMisset && secondMisset)
        return { 0, 0, 0 };
    if (firstMisset)
        return { -1, -1, -1 };
    if (secondMisset)
        return { 1, 1, 1 };
    return { compareRows(first.rows[SHORT], second.rows[SHORT]), compareRows(first.rows[MIDDLE], second.rows[MIDDLE]),
        compareRows(first.rows[LONG], second.rows[LONG]) };
}

// Royalties that count for a board: none when mis-set, and only on rows won when the rules say so.
std::array<int, 3> countedRoyalties(const BoardValue& board, const std::array<int, 3>& outcomes, const ScoringRules& rules)
{
    if (board.isMisset())
        return { 0, 0, 0 };
    std::array<int, 3> counted = royalties(board, rules);
    for (int row = SHORT; row <= LONG; ++row) {
        if (!rules.royaltiesOnLosingHand() && outcomes[row] != 1)
            counted[row] = 0;
    }
    return counted;
}

RoundScore rowsAndScoop(const BoardValue& board, const std::array<int, 3>& outcomes, const ScoringRules& rules)
{
    RoundScore score;
    score.misset = board.isMisset();
    score.shortHandStandard = outcomes[SHORT] * rules.win();
    score.middleHandStandard = outcomes[MIDDLE] * rules.win();
    score.longHandStandard = outcomes[LONG] * rules.win();
    const int sum = outcomes[SHORT] + outcomes[MIDDLE] + outcomes[LONG];
    score.scoop = sum == 3 ? rules.scoop() : sum == -3 ? -rules.scoop() : 0;
    return score;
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
    nlohmann::json detail = nlohmann::json::object();
    for (const auto& [id, score] : scores)
        detail[id] = score.toJson();
    return dumpJson(detail);
}

bool earnsFantasyLand(const BoardValue& board, bool playedInFantasyLand, const ScoringRules& rules)
{
    if (!rules.fantasyLand() || board.isMisset())
        return false;
    if (!playedInFantasyLand)
        return meets(board.rows[SHORT], rules.threshold(FantasyThreshold::ENTER));
    return meets(board.rows[SHORT], rules.threshold(FantasyThreshold::STAY_TOP))
        || meets(board.rows[MIDDLE], rules.threshold(FantasyThreshold::STAY_MIDDLE))
        || meets(board.rows[LONG], rules.threshold(FantasyThreshold::STAY_BOTTOM));
}

std::pair<RoundScore, RoundScore> scoreBoards(const BoardPlay& first, const BoardPlay& second,
    const ScoringRules& rules, bool lastRound)
{
    const std::array<int, 3> outcomes = rowOutcomes(first.board, second.board);
    const std::array<int, 3> against { -outcomes[SHORT], -outcomes[MIDDLE], -outcomes[LONG] };
    RoundScore one = rowsAndScoop(first.board, outcomes, rules);
    RoundScore two = rowsAndScoop(second.board, against, rules);
    const std::array<int, 3> royaltyOne = countedRoyalties(first.board, outcomes, rules);
    const std::array<int, 3> royaltyTwo = countedRoyalties(second.board, against, rules);
    one.shortHand = royaltyOne[SHORT], one.middleHand = royaltyOne[MIDDLE], one.longHand = royaltyOne[LONG];
    two.shortHand = royaltyTwo[SHORT], two.middleHand = royaltyTwo[MIDDLE], two.longHand = royaltyTwo[LONG];

    const long long royaltyDifference = one.shortHand + one.middleHand + one.longHand
        - (two.shortHand + two.middleHand + two.longHand);
    one.roundFinal = one.shortHandStandard + one.middleHandStandard + one.longHandStandard + one.scoop + royaltyDifference;
    two.roundFinal = -one.roundFinal;

    one.punishmentBonus = first.playedInFantasyLand && one.roundFinal < 0;
    two.punishmentBonus = second.playedInFantasyLand && two.roundFinal < 0;
    if (one.punishmentBonus || two.punishmentBonus) {
        one.roundFinal *= rules.fantasyLandLose();
        two.roundFinal *= rules.fantasyLandLose();
    }
    one.fantasy = !lastRound && earnsFantasyLand(first.board, first.playedInFantasyLand, rules);
    two.fantasy = !lastRound && earnsFantasyLand(second.board, second.playedInFantasyLand, rules);
    return { one, two };
}

Expected<RoundScores> scoreRound(const Game& game, const ScoringRules& rules)
{
    if (!game.m_players)
        return fail("The game has no players.");
    const std::string& firstID = (*game.m_players)[0];
    const std::string& secondID = (*game.m_players)[1];
    const TarrowindHand* firstHand = game.hand(firstID);
    const TarrowindHand* secondHand = game.hand(secondID);
    if (!firstHand || !secondHand)
        return fail("The game lacks a player's hand.");
    Expected<BoardValue> firstBoard = evaluateBoard(*firstHand);
    Expected<BoardValue> secondBoard = evaluateBoard(*secondHand);
    if (!firstBoard || !secondBoard)
        return fail("Both boards must be complete before the round is scored.");
    auto [one, two] = scoreBoards({ firstBoard.value(), game.isInFantasyLand(firstID) },
        { secondBoard.value(), game.isInFantasyLand(secondID) }, rules, game.round() >= rules.rounds());
    return RoundScores { { firstID, one }, { secondID, two } };
}

}
