#pragma once
// The chance that a partly filled board ends mis-set when the computer plays on it as its cards come,
// learned from the computer's own play. The imagined finishes know every card to come and so hardly
// see the risk of an early placement; this model does.

#include "server/game/Simulation.h"

#include <array>
#include <vector>

namespace server::game {

// What the model knows of a board: the order between its rows now and the cards still live for them.
enum RiskFeature {
    RISK_BIAS,
    // Free places on the board after the move, four being the base.
    RISK_FREE_5,
    RISK_FREE_6,
    RISK_FREE_7,
    RISK_FREE_8,
    RISK_FREE_9,
    // For each upper row over the row below it (top over middle, then middle over bottom):
    RISK_TOP_MADE_AHEAD, // a made hand above a weaker row
    RISK_TOP_MADE_AHEAD_LOWER_FREE, // ... and the lower row's free places, a fifth each
    RISK_TOP_HIGH_AHEAD, // no pair on either, the upper row's highest card higher, in twelfths
    RISK_TOP_HIGH_AHEAD_LOWER_FREE, // ... and the lower row's free places, a fifth each
    RISK_TOP_CLOSE_BEHIND, // the same category, the lower row's group higher by a few ranks: twelve less them, in twelfths
    RISK_TOP_CATEGORY_LEAD, // categories the lower row is ahead by, up to three
    RISK_TOP_UPPER_GAINS, // not behind by a category: cards that pair the upper row, over its free places
    RISK_TOP_LOWER_GAINS, // cards that pair the lower row, over its free places
    RISK_TOP_LOWER_FULL, // the lower row full, the upper open and not behind by a category
    RISK_MIDDLE_MADE_AHEAD,
    RISK_MIDDLE_MADE_AHEAD_LOWER_FREE,
    RISK_MIDDLE_HIGH_AHEAD,
    RISK_MIDDLE_HIGH_AHEAD_LOWER_FREE,
    RISK_MIDDLE_CLOSE_BEHIND,
    RISK_MIDDLE_CATEGORY_LEAD,
    RISK_MIDDLE_UPPER_GAINS,
    RISK_MIDDLE_LOWER_GAINS,
    RISK_MIDDLE_LOWER_FULL,
    // Draws: unpaired five-card rows all of one suit (cards over five), or within a straight's span.
    RISK_MIDDLE_FLUSH_DRAW,
    RISK_BOTTOM_FLUSH_DRAW,
    RISK_BOTTOM_STRAIGHT_DRAW,
    // The top row on its own: a pair or better, or its highest card (in thirteenths) when unpaired.
    RISK_TOP_PAIRED,
    RISK_TOP_HIGH_CARD,
    RISK_JOKER_PLACED,
    RISK_JOKER_UNSEEN,
    // The free places filled at random from the unseen cards, many times: how often the top ends above
    // the middle, the middle above the bottom, and the board mis-set, each as log odds.
    RISK_FILL_TOP_OVER_MIDDLE,
    RISK_FILL_MIDDLE_OVER_BOTTOM,
    RISK_FILL_MISSET,
    RISK_FEATURES
};

using RiskFeatures = std::array<double, RISK_FEATURES>;
using RiskWeights = std::array<double, RISK_FEATURES>;

// The features of `board`, whose missing cards come from `unseen` (the joker among them as JOKER_ID);
// the random fills are seeded by the board, so a board always has the same features.
RiskFeatures riskFeatures(const SimBoard& board, const std::vector<CardId>& unseen, const ScoreModel& model);

// The modelled chance that `board` ends mis-set (one card a turn, with the joker when `model` plays with it).
double missetRisk(const RiskFeatures& features, const RiskWeights& weights);
double missetRisk(const SimBoard& board, const std::vector<CardId>& unseen, const ScoreModel& model);

// The weights learned from the computer's play with the joker and without it. Pineapple's boards, a card
// thrown away each turn, rarely end mis-set: the computer goes without the model there.
const RiskWeights& riskWeights(bool jokers);

const char* riskFeatureName(int feature);

}
