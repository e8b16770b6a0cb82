#include "server/game/FantasySetting.h"

#include <algorithm>
#include <bit>

namespace server::game {

namespace {

constexpr std::size_t SET = 13;

struct Best {
    double value { -1e18 };
    unsigned bottom { 0 };
    unsigned middle { 0 };
    std::vector<CardId> cards;
    std::optional<CardId> discard;
    std::optional<CardId> jokerCard;
};

std::vector<unsigned> masksOfSize(std::size_t size, int count)
{
    std::vector<unsigned> masks;
    for (unsigned mask = 0; mask < (1u << size); ++mask) {
        if (std::popcount(mask) == count)
            masks.push_back(mask);
    }
    return masks;
}

HandRank rankOfMask(const std::vector<CardId>& cards, unsigned mask, const HandTables& tables)
{
    CardId chosen[5];
    int size = 0;
    for (std::size_t index = 0; index < cards.size(); ++index) {
        if (mask >> index & 1)
            chosen[size++] = cards[index];
    }
    return size == 3 ? tables.three(chosen[0], chosen[1], chosen[2]) : tables.five(chosen[0], chosen[1], chosen[2], chosen[3], chosen[4]);
}

// The most a setting whose bottom has strength `bottom` can be worth (fantasy land aside): every row at
// its best at or below that strength.
double bound(const RowWorth& bestUpTo, HandRank bottom)
{
    return bestUpTo[SHORT][bottom] + bestUpTo[MIDDLE][bottom] + bestUpTo[LONG][bottom];
}

// For each row and strength, the most any strength up to it is worth.
RowWorth bestUpTo(const RowWorth& worth)
{
    RowWorth most = worth;
    for (std::vector<double>& row : most) {
        for (std::size_t rank = 1; rank < row.size(); ++rank)
            row[rank] = std::max(row[rank], row[rank - 1]);
    }
    return most;
}

// Every setting of exactly 13 real cards, the best kept in `best`.
void searchThirteen(const std::vector<CardId>& cards, std::optional<CardId> discard, std::optional<CardId> jokerCard,
    const RowWorth& worth, const RowWorth& ceiling, const ScoreModel& model, Best& best)
{
    static const std::vector<unsigned> FIVES = masksOfSize(SET, 5);
    static const std::vector<unsigned> FIVE_OF_EIGHT = masksOfSize(SET - 5, 5);
    const HandTables& tables = HandTables::get();
    std::vector<HandRank> ranks(1u << SET, 0);
    for (unsigned mask : FIVES)
        ranks[mask] = rankOfMask(cards, mask, tables);
    for (unsigned mask : masksOfSize(SET, 3))
        ranks[mask] = rankOfMask(cards, mask, tables);
    // Bottoms from the strongest down: once even the best rows a bottom allows cannot beat the best
    // setting found, no weaker bottom can either.
    std::vector<unsigned> bottoms = FIVES;
    std::stable_sort(bottoms.begin(), bottoms.end(), [&](unsigned a, unsigned b) { return ranks[a] > ranks[b]; });
    const unsigned all = (1u << SET) - 1;
    for (unsigned bottom : bottoms) {
        const HandRank bottomRank = ranks[bottom];
        if (bound(ceiling, bottomRank) + model.fantasyWorth() <= best.value)
            return;
        const double bottomWorth = worth[LONG][bottomRank];
        const unsigned rest = all & ~bottom;
        std::array<unsigned, SET - 5> restBits {};
        std::size_t count = 0;
        for (unsigned bits = rest; bits; bits &= bits - 1)
            restBits[count++] = bits & -bits;
        // The middle is five of the eight left: each pattern of five picks its members of `rest`.
        for (unsigned pattern : FIVE_OF_EIGHT) {
            unsigned middle = 0;
            for (unsigned picked = pattern; picked; picked &= picked - 1)
                middle |= restBits[static_cast<std::size_t>(std::countr_zero(picked))];
            const HandRank middleRank = ranks[middle];
            const HandRank topRank = ranks[rest & ~middle];
            if (middleRank > bottomRank || topRank > middleRank)
                continue;
            double value = bottomWorth + worth[MIDDLE][middleRank] + worth[SHORT][topRank];
            if (model.earnsFantasyLand(BoardRanks { { topRank, middleRank, bottomRank } }, true))
                value += model.fantasyWorth();
            if (value > best.value)
                best = Best { value, bottom, middle, cards, discard, jokerCard };
        }
    }
}

// The cards the joker is tried as: every rank in the hand's two commonest suits.
std::vector<CardId> jokerCandidates(const std::vector<CardId>& cards)
{
    std::array<int, 4> suits {};
    for (CardId card : cards) {
        if (card != JOKER_ID)
            ++suits[suitIndexOf(card)];
    }
    std::array<int, 4> order { 0, 1, 2, 3 };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return suits[a] > suits[b]; });
    std::vector<CardId> candidates;
    for (int suit : { order[0], order[1] }) {
        for (int rank = 2; rank <= ACE; ++rank)
            candidates.push_back(cardId(rank, suit));
    }
    return candidates;
}

}

FantasySetting setWholeHand(const std::vector<CardId>& cards, const RowWorth& worth, const ScoreModel& model)
{
    const auto joker = std::find(cards.begin(), cards.end(), JOKER_ID);
    std::vector<CardId> real = cards;
    std::erase(real, JOKER_ID);
    // Discard choices: any card of 14; with the joker kept, only the three lowest, to bound the search.
    std::vector<std::optional<std::size_t>> discards;
    if (cards.size() <= SET) {
        discards.push_back(std::nullopt);
    } else {
        std::vector<std::size_t> byRank(real.size());
        for (std::size_t index = 0; index < byRank.size(); ++index)
            byRank[index] = index;
        std::stable_sort(byRank.begin(), byRank.end(), [&](std::size_t a, std::size_t b) { return real[a] < real[b]; });
        const std::size_t tried = joker == cards.end() ? byRank.size() : 3;
        for (std::size_t index = 0; index < tried && index < byRank.size(); ++index)
            discards.push_back(byRank[index]);
    }
    const std::vector<CardId> jokerCards = joker == cards.end() ? std::vector<CardId> {} : jokerCandidates(real);
    const RowWorth ceiling = bestUpTo(worth);
    Best best;
    for (const std::optional<std::size_t>& discard : discards) {
        std::vector<CardId> kept = real;
        std::optional<CardId> thrown;
        if (discard) {
            thrown = real[*discard];
            kept.erase(kept.begin() + static_cast<long>(*discard));
        }
        if (jokerCards.empty()) {
            searchThirteen(kept, thrown, std::nullopt, worth, ceiling, model, best);
            continue;
        }
        for (CardId stand : jokerCards) {
            std::vector<CardId> withJoker = kept;
            withJoker.push_back(stand);
            searchThirteen(withJoker, thrown, stand, worth, ceiling, model, best);
        }
    }
    FantasySetting setting;
    if (best.cards.size() != SET)
        return setting;
    setting.legal = true;
    setting.discard = best.discard;
    setting.jokerCard = best.jokerCard;
    bool jokerPlaced = false;
    for (std::size_t index = 0; index < SET; ++index) {
        const int row = best.bottom >> index & 1 ? LONG : best.middle >> index & 1 ? MIDDLE : SHORT;
        CardId card = best.cards[index];
        // The joker goes back on the board where its card lies (the last card of the set).
        if (best.jokerCard && index == SET - 1 && !jokerPlaced) {
            card = JOKER_ID;
            jokerPlaced = true;
        }
        setting.rows[row].push_back(card);
    }
    return setting;
}

}
