#include "GameTestSupport.h"

#include "server/game/MissetRisk.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace server::game;
using namespace gametest;

namespace {

// Every card the board does not hold, and the joker when `joker`.
std::vector<CardId> unseenBy(const SimBoard& board, bool joker = false)
{
    std::vector<CardId> unseen;
    for (CardId card = 0; card < CARD_IDS + (joker ? 1 : 0); ++card) {
        bool held = false;
        for (const SimRow& row : board.rows)
            held = held || std::find(row.cards.begin(), row.cards.begin() + row.size, card) != row.cards.begin() + row.size;
        if (!held)
            unseen.push_back(card);
    }
    return unseen;
}

}

// The random fills aside: they are checked on boards whose fills all end one way.
TEST(ComputerRisk, FeaturesDescribeTheOrderBetweenRowsAndTheirDraws)
{
    struct Case {
        const char* top;
        const char* middle;
        const char* bottom;
        bool joker;
        std::vector<std::pair<RiskFeature, double>> expected; // any other feature but the fills is zero
    };
    const Case cases[] = {
        // Queens on top over an unpaired king-high middle, which its three free places and six live
        // cards may pair; the ace-high bottom is close above the middle and draws to a flush.
        { "QS|QD", "KC|5D", "AH|9H|4H", false,
            { { RISK_FREE_6, 1 }, { RISK_TOP_MADE_AHEAD, 1 }, { RISK_TOP_MADE_AHEAD_LOWER_FREE, 0.6 }, { RISK_TOP_UPPER_GAINS, 1.0 * 2 / 45 }, { RISK_TOP_LOWER_GAINS, 3.0 * 6 / 45 },
                { RISK_MIDDLE_CLOSE_BEHIND, 11.0 / 12 }, { RISK_MIDDLE_UPPER_GAINS, 3.0 * 6 / 45 },
                { RISK_MIDDLE_LOWER_GAINS, 2.0 * 9 / 45 }, { RISK_BOTTOM_FLUSH_DRAW, 0.6 }, { RISK_TOP_PAIRED, 1 } } },
        // A pair of fives in the middle over the bottom's straight draw, whose one free place any of its
        // twelve live cards or the unseen joker would pair.
        { "AS", "5C|5D|9S", "6H|7C|8D|10S", true,
            { { RISK_FREE_5, 1 }, { RISK_TOP_CATEGORY_LEAD, 1 }, { RISK_TOP_LOWER_GAINS, 2.0 * 6 / 45 },
                { RISK_MIDDLE_MADE_AHEAD, 1 }, { RISK_MIDDLE_MADE_AHEAD_LOWER_FREE, 0.2 }, { RISK_MIDDLE_UPPER_GAINS, 2.0 * 6 / 45 }, { RISK_MIDDLE_LOWER_GAINS, 13.0 / 45 },
                { RISK_BOTTOM_STRAIGHT_DRAW, 0.8 }, { RISK_TOP_HIGH_CARD, 1 }, { RISK_JOKER_UNSEEN, 1 } } },
        // The joker placed on the bottom joins its eight as a pair, three ranks above the middle's fives.
        { "AS", "5C|5D|9S", "6H|7C|8D|RR", true,
            { { RISK_FREE_5, 1 }, { RISK_TOP_CATEGORY_LEAD, 1 }, { RISK_TOP_LOWER_GAINS, 2.0 * 5 / 45 },
                { RISK_MIDDLE_CLOSE_BEHIND, 9.0 / 12 }, { RISK_MIDDLE_UPPER_GAINS, 2.0 * 5 / 45 },
                { RISK_MIDDLE_LOWER_GAINS, 1.0 * 9 / 45 }, { RISK_TOP_HIGH_CARD, 1 }, { RISK_JOKER_PLACED, 1 } } },
    };
    const ScoreModel model(rules(builtinRules("Wild Joker ")), false);
    for (const Case& c : cases) {
        const SimBoard sim = simBoard(c.top, c.middle, c.bottom);
        const RiskFeatures features = riskFeatures(sim, unseenBy(sim, c.joker), model);
        RiskFeatures expected {};
        expected[RISK_BIAS] = 1;
        for (const auto& [feature, value] : c.expected)
            expected[feature] = value;
        for (int feature = 0; feature < RISK_FILL_TOP_OVER_MIDDLE; ++feature)
            EXPECT_NEAR(features[feature], expected[feature], 1e-9) << c.top << " / " << c.middle << " / " << c.bottom << ": " << riskFeatureName(feature);
    }
}

TEST(ComputerRisk, RandomFillsCountHowOftenRowsEndOutOfOrder)
{
    const ScoreModel model(rules(builtinRules("Default")), false);
    const double always = std::log(64.5 / 0.5);
    struct Case {
        const char* top;
        const char* middle;
        const char* bottom;
        double topOverMiddle;
        double middleOverBottom;
        double misset;
    };
    const Case cases[] = {
        // No card lifts the full king-high middle above the queens on top; the bottom's trips stay above it.
        { "QS|QD", "KC|5D|7H|8S|2C", "AH|AD|AC", always, -always, always },
        // Trips of twos on top, four kings in the middle and four aces at the bottom: no fill breaks the order.
        { "2S|2D|2C", "KC|KD|KH|KS", "AH|AD|AC|AS", -always, -always, -always },
    };
    for (const Case& c : cases) {
        const SimBoard sim = simBoard(c.top, c.middle, c.bottom);
        const RiskFeatures features = riskFeatures(sim, unseenBy(sim), model);
        EXPECT_NEAR(features[RISK_FILL_TOP_OVER_MIDDLE], c.topOverMiddle, 1e-9) << c.top;
        EXPECT_NEAR(features[RISK_FILL_MIDDLE_OVER_BOTTOM], c.middleOverBottom, 1e-9) << c.top;
        EXPECT_NEAR(features[RISK_FILL_MISSET], c.misset, 1e-9) << c.top;
    }
}

// The same cards placed two ways: the learned model, with the joker and without, finds the plainly
// risky placement more likely to end mis-set than the safe one.
TEST(ComputerRisk, TheModelRanksARiskyPlacementAboveASafeOne)
{
    struct Case {
        std::array<const char*, 3> risky;
        std::array<const char*, 3> safe;
    };
    const Case cases[] = {
        // A king-high top over a queen-high middle, or the other way round.
        { { "KS", "QH|7D", "AC|9S|4D" }, { "7D", "QH|KS", "AC|9S|4D" } },
        // An ace-king middle over a queen-high bottom, or swapped.
        { { "2C", "AS|KD|9C", "QH|8S|3C" }, { "2C", "QH|8S|3C", "AS|KD|9C" } },
        // Nines on top over an unpaired middle, or in the middle under the bottom's aces.
        { { "9S|9D", "KC|5H", "AH|AD" }, { "5H", "9S|9D|KC", "AH|AD" } },
        // Queens on top over a full king-high middle: no card can save it.
        { { "QS|QD", "KC|5D|7H|8S|2C", "AH|AD|AC" }, { "2C", "KC|5D|7H|8S|QS", "AH|AD|AC|QD" } },
    };
    for (const bool jokers : { false, true }) {
        const ScoreModel model(rules(builtinRules(jokers ? "Wild Joker " : "Default")), false);
        for (const Case& c : cases) {
            const SimBoard risky = simBoard(c.risky[0], c.risky[1], c.risky[2]);
            const SimBoard safe = simBoard(c.safe[0], c.safe[1], c.safe[2]);
            EXPECT_GT(missetRisk(risky, unseenBy(risky, jokers), model), missetRisk(safe, unseenBy(safe, jokers), model))
                << c.risky[0] << " / " << c.risky[1] << " / " << c.risky[2] << (jokers ? " with the joker" : "");
        }
    }
}
