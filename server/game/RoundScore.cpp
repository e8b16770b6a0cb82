#include "server/game/RoundScore.h"

#include "server/game/BoardRanks.h"
#include "server/game/Game.h"
#include "server/game/JsonText.h"

namespace server::game {

namespace {

// The numbers of the rules that every round needs, read once per scoring.
struct Settings {
    int win { 0 };
    int scoop { 0 };
    bool royaltiesOnLosingHand { true };
    bool fantasyLand { false };

    explicit Settings(const ScoringRules& rules)
        : win(rules.win())
        , scoop(rules.scoop())
        , royaltiesOnLosingHand(rules.royaltiesOnLosingHand())
        , fantasyLand(rules.fantasyLand())
    {
    }
};

// One board as the scoring meets it: its row keys and whether it is mis-set, worked out once.
struct Side {
    const BoardValue& board;
    bool playedInFantasyLand;
    std::array<std::uint32_t, 3> keys { board.rows[SHORT].key(), board.rows[MIDDLE].key(), board.rows[LONG].key() };
    bool misset { keys[LONG] < keys[MIDDLE] || keys[MIDDLE] < keys[SHORT] };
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
        std::optional<std::optional<HandValue>>& slot = m_read[static_cast<int>(which)];
        if (!slot)
            slot = m_rules.threshold(which);
        return *slot && row >= **slot;
    }

private:
    const ScoringRules& m_rules;
    std::array<std::optional<std::optional<HandValue>>, 4> m_read;
};

bool earns(const Side& side, Thresholds& thresholds, bool fantasyLand)
{
    if (!fantasyLand || side.misset)
        return false;
    const BoardValue& board = side.board;
    if (!side.playedInFantasyLand)
        return thresholds.met(board.rows[SHORT], FantasyThreshold::ENTER);
    return thresholds.met(board.rows[SHORT], FantasyThreshold::STAY_TOP)
        || thresholds.met(board.rows[MIDDLE], FantasyThreshold::STAY_MIDDLE)
        || thresholds.met(board.rows[LONG], FantasyThreshold::STAY_BOTTOM);
}

// Rows won (+1), lost (-1) or tied (0) by the first board; a mis-set board loses every row to one that isn't.
std::array<int, 3> rowOutcomes(const Side& first, const Side& second)
{
    if (first.misset && second.misset)
        return { 0, 0, 0 };
    if (first.misset)
        return { -1, -1, -1 };
    if (second.misset)
        return { 1, 1, 1 };
    std::array<int, 3> outcomes {};
    for (int row = SHORT; row <= LONG; ++row)
        outcomes[row] = first.keys[row] == second.keys[row] ? 0 : first.keys[row] > second.keys[row] ? 1 : -1;
    return outcomes;
}

// Rows and scoop, then the royalties that count: none when mis-set, and only on rows won when the rules say so.
RoundScore rowsScoopAndRoyalties(const Side& side, const std::array<int, 3>& outcomes, const Settings& settings,
    const ScoringRules& rules)
{
    RoundScore score;
    score.misset = side.misset;
    score.shortHandStandard = outcomes[SHORT] * settings.win;
    score.middleHandStandard = outcomes[MIDDLE] * settings.win;
    score.longHandStandard = outcomes[LONG] * settings.win;
    const int sum = outcomes[SHORT] + outcomes[MIDDLE] + outcomes[LONG];
    score.scoop = sum == 3 ? settings.scoop : sum == -3 ? -settings.scoop : 0;
    if (side.misset)
        return score;
    auto counts = [&](int row) { return settings.royaltiesOnLosingHand || outcomes[row] == 1; };
    score.shortHand = counts(SHORT) ? rules.topRoyalty(side.board.rows[SHORT]) : 0;
    score.middleHand = counts(MIDDLE) ? rules.middleRoyalty(side.board.rows[MIDDLE]) : 0;
    score.longHand = counts(LONG) ? rules.bottomRoyalty(side.board.rows[LONG]) : 0;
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
    Thresholds thresholds(rules);
    return earns(Side { board, playedInFantasyLand }, thresholds, rules.fantasyLand());
}

std::pair<RoundScore, RoundScore> scoreBoards(const BoardPlay& first, const BoardPlay& second,
    const ScoringRules& rules, bool lastRound)
{
    const Settings settings(rules);
    const Side firstSide { first.board, first.playedInFantasyLand };
    const Side secondSide { second.board, second.playedInFantasyLand };
    const std::array<int, 3> outcomes = rowOutcomes(firstSide, secondSide);
    const std::array<int, 3> against { -outcomes[SHORT], -outcomes[MIDDLE], -outcomes[LONG] };
    RoundScore one = rowsScoopAndRoyalties(firstSide, outcomes, settings, rules);
    RoundScore two = rowsScoopAndRoyalties(secondSide, against, settings, rules);

    const long long royaltyDifference = one.shortHand + one.middleHand + one.longHand
        - (two.shortHand + two.middleHand + two.longHand);
    one.roundFinal = one.shortHandStandard + one.middleHandStandard + one.longHandStandard + one.scoop + royaltyDifference;
    two.roundFinal = -one.roundFinal;

    one.punishmentBonus = first.playedInFantasyLand && one.roundFinal < 0;
    two.punishmentBonus = second.playedInFantasyLand && two.roundFinal < 0;
    if (one.punishmentBonus || two.punishmentBonus) {
        const int multiplier = rules.fantasyLandLose();
        one.roundFinal *= multiplier;
        two.roundFinal *= multiplier;
    }
    Thresholds thresholds(rules);
    one.fantasy = !lastRound && earns(firstSide, thresholds, settings.fantasyLand);
    two.fantasy = !lastRound && earns(secondSide, thresholds, settings.fantasyLand);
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
    const std::optional<BoardRanks> firstRanks = rankBoard(*firstHand);
    const std::optional<BoardRanks> secondRanks = rankBoard(*secondHand);
    if (!firstRanks || !secondRanks)
        return fail("Both boards must be complete before the round is scored.");
    auto values = [](const BoardRanks& ranks) {
        return BoardValue { { valueOfRank(ranks.rows[SHORT]), valueOfRank(ranks.rows[MIDDLE]), valueOfRank(ranks.rows[LONG]) } };
    };
    auto [one, two] = scoreBoards({ values(*firstRanks), game.isInFantasyLand(firstID) },
        { values(*secondRanks), game.isInFantasyLand(secondID) }, rules, game.round() >= rules.rounds());
    return RoundScores { { firstID, one }, { secondID, two } };
}

}
