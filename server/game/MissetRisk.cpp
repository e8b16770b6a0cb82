#include "server/game/MissetRisk.h"

#include "server/game/MissetRiskWeights.h"

#include <algorithm>
#include <cmath>

namespace server::game {

namespace {

// The unseen cards counted by rank.
struct Live {
    std::array<int, 13> ranks {};
    int cards { 0 };
    bool joker { false };
};

Live liveOf(const std::vector<CardId>& unseen)
{
    Live live;
    for (CardId card : unseen) {
        if (card == JOKER_ID) {
            live.joker = true;
        } else {
            ++live.ranks[rankIndexOf(card)];
        }
        ++live.cards;
    }
    return live;
}

// A row as far as it is filled: its made category (a joker joining its largest group), that group's
// rank, and what it may still draw to.
struct RowShape {
    int size { 0 };
    int free { 0 };
    int category { 0 }; // Category as a number
    int lead { -1 }; // rank index of the largest group, or of the highest card; -1 when empty
    unsigned ranks { 0 }; // bit per rank held
    bool suited { false }; // two or more cards, all of one suit (a joker fits any)
    bool connected { false }; // two or more unpaired cards within a straight's span

    double strength() const { return category + (lead + 1) / 14.0; }
    bool made() const { return category >= static_cast<int>(Category::PAIR); }
};

RowShape shapeOf(const SimRow& row)
{
    RowShape shape;
    shape.size = row.size;
    shape.free = row.capacity - row.size;
    const RowTally tally = tallyOf(row);
    shape.ranks = tally.ranks;
    if (row.isFull() && tally.jokers == 0) {
        const HandTables& tables = HandTables::get();
        const HandValue& value = tables.value(tables.row(row.cards.data(), row.capacity));
        shape.category = static_cast<int>(value.category);
        shape.lead = value.ranks[0] - 2;
        return shape;
    }
    shape.lead = tally.lead < 0 && tally.jokers > 0 ? 12 : tally.lead;
    shape.category = row.size == 0 ? 0 : static_cast<int>(tally.category);
    if (row.capacity == 5) {
        shape.suited = tally.suited;
        shape.connected = tally.connected;
    }
    return shape;
}

// Live cards that pair one of the row's ranks above `above` (a live joker pairs any).
int pairingCards(const RowShape& row, const Live& live, int above)
{
    int cards = live.joker && row.size > 0 ? 1 : 0;
    for (int rank = above + 1; rank < 13; ++rank) {
        if (row.ranks >> rank & 1)
            cards += live.ranks[rank];
    }
    return cards;
}

// The features of one upper row over the row below it, from `first` on.
void orderFeatures(const RowShape& upper, const RowShape& lower, const Live& live, RiskFeatures& features, int first)
{
    const double cards = std::max(1, live.cards);
    const bool madeAhead = upper.made() && upper.strength() > lower.strength();
    features[first] = madeAhead;
    features[first + 1] = madeAhead * lower.free / 5.0;
    first += 2;
    const bool highAhead = !upper.made() && !lower.made() && upper.size > 0 && upper.lead > lower.lead;
    features[first] = highAhead ? (upper.lead - lower.lead) / 12.0 : 0;
    features[first + 1] = highAhead * lower.free / 5.0;
    features[first + 2] = upper.category == lower.category && upper.size > 0 && lower.lead >= upper.lead ? (12 - (lower.lead - upper.lead)) / 12.0 : 0;
    features[first + 3] = std::min(3, std::max(0, lower.category - upper.category));
    const bool notBehind = upper.category >= lower.category;
    features[first + 4] = notBehind ? upper.free * pairingCards(upper, live, -1) / cards : 0;
    features[first + 5] = lower.free * pairingCards(lower, live, -1) / cards;
    features[first + 6] = lower.free == 0 && upper.free > 0 && notBehind;
}

// Random fills of a board tried for each board judged.
constexpr int FILLS = 64;

// How often random fills of the free places put rows out of order, as smoothed log odds.
void fillFeatures(const SimBoard& board, const std::vector<CardId>& unseen, const ScoreModel& model, RiskFeatures& features)
{
    const int free = BOARD_SIZE - board.placed();
    if (free == 0 || static_cast<int>(unseen.size()) < free)
        return;
    // A stream seeded by the board itself, so that the same board is always judged the same.
    std::uint64_t state = 0x6a09e667f3bcc909ull;
    for (const SimRow& row : board.rows) {
        for (int index = 0; index < row.size; ++index)
            state = (state ^ row.cards[index]) * 0x100000001b3ull;
        state = (state ^ 0xff) * 0x100000001b3ull;
    }
    auto next = [&state] {
        state ^= state >> 12, state ^= state << 25, state ^= state >> 27;
        return state * 0x2545f4914f6cdd1dull;
    };
    std::vector<CardId> deck = unseen;
    int topOver = 0, middleOver = 0, missets = 0;
    for (int fill = 0; fill < FILLS; ++fill) {
        SimBoard filled = board;
        std::size_t drawn = 0;
        for (SimRow& row : filled.rows) {
            while (!row.isFull()) {
                std::swap(deck[drawn], deck[drawn + next() % (deck.size() - drawn)]);
                row.add(deck[drawn++]);
            }
        }
        const BoardRanks ranks = finishBoard(filled, model, false).ranks;
        topOver += ranks.rows[SHORT] > ranks.rows[MIDDLE];
        middleOver += ranks.rows[MIDDLE] > ranks.rows[LONG];
        missets += ranks.isMisset();
    }
    auto logOdds = [](int count) { return std::log((count + 0.5) / (FILLS - count + 0.5)); };
    features[RISK_FILL_TOP_OVER_MIDDLE] = logOdds(topOver);
    features[RISK_FILL_MIDDLE_OVER_BOTTOM] = logOdds(middleOver);
    features[RISK_FILL_MISSET] = logOdds(missets);
}

}

RiskFeatures riskFeatures(const SimBoard& board, const std::vector<CardId>& unseen, const ScoreModel& model)
{
    const Live live = liveOf(unseen);
    const RowShape top = shapeOf(board.rows[SHORT]), middle = shapeOf(board.rows[MIDDLE]), bottom = shapeOf(board.rows[LONG]);
    RiskFeatures features {};
    features[RISK_BIAS] = 1;
    const int free = BOARD_SIZE - board.placed();
    if (free >= 5)
        features[RISK_FREE_5 + std::min(free, 9) - 5] = 1;
    orderFeatures(top, middle, live, features, RISK_TOP_MADE_AHEAD);
    orderFeatures(middle, bottom, live, features, RISK_MIDDLE_MADE_AHEAD);
    features[RISK_MIDDLE_FLUSH_DRAW] = middle.suited ? middle.size / 5.0 : 0;
    features[RISK_BOTTOM_FLUSH_DRAW] = bottom.suited ? bottom.size / 5.0 : 0;
    features[RISK_BOTTOM_STRAIGHT_DRAW] = bottom.connected ? bottom.size / 5.0 : 0;
    features[RISK_TOP_PAIRED] = top.made();
    features[RISK_TOP_HIGH_CARD] = !top.made() && top.size > 0 ? (top.lead + 1) / 13.0 : 0;
    features[RISK_JOKER_PLACED] = board.jokerRow() >= 0;
    features[RISK_JOKER_UNSEEN] = live.joker;
    fillFeatures(board, unseen, model, features);
    return features;
}

double missetRisk(const RiskFeatures& features, const RiskWeights& weights)
{
    double sum = 0;
    for (int feature = 0; feature < RISK_FEATURES; ++feature)
        sum += features[feature] * weights[feature];
    return 1 / (1 + std::exp(-sum));
}

double missetRisk(const SimBoard& board, const std::vector<CardId>& unseen, const ScoreModel& model)
{
    return missetRisk(riskFeatures(board, unseen, model), riskWeights(model.jokers()));
}

const RiskWeights& riskWeights(bool jokers) { return jokers ? JOKER_RISK_WEIGHTS : DEFAULT_RISK_WEIGHTS; }

const char* riskFeatureName(int feature)
{
    static constexpr std::array<const char*, RISK_FEATURES> NAMES { "bias", "free 5", "free 6", "free 7", "free 8", "free 9",
        "top made ahead", "top made ahead, lower free", "top high ahead", "top high ahead, lower free", "top close behind", "top category lead", "top upper gains",
        "top lower gains", "top lower full", "middle made ahead", "middle made ahead, lower free", "middle high ahead", "middle high ahead, lower free", "middle close behind",
        "middle category lead", "middle upper gains", "middle lower gains", "middle lower full", "middle flush draw",
        "bottom flush draw", "bottom straight draw", "top paired", "top high card", "joker placed", "joker unseen",
        "fill top over middle", "fill middle over bottom", "fill mis-set" };
    return feature >= 0 && feature < RISK_FEATURES ? NAMES[static_cast<std::size_t>(feature)] : "";
}

}
