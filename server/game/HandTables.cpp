/*
 * Converts cards to and from small ids and builds the tables that give a full row its strength.
 * The constructor numbers every rank multiset as a state, records where each added rank leads,
 * values the full rows by the rules, then sorts the distinct values so that a value's position is
 * its strength. The header's lookups only walk these tables, through the one instance that get()
 * shares.
 */
#include "server/game/HandTables.h"

#include <algorithm>
#include <map>

namespace server::game {

namespace {

constexpr char SUITS[4] = { 'C', 'D', 'H', 'S' };
constexpr int RANKS = 13;

using Multiset = std::vector<int>; // rank indexes, ascending

// Every multiset of up to five ranks, shorter first, each in ascending order.
std::vector<Multiset> allMultisets()
{
    // State 0 is the empty set and states 1 to 13 are the single ranks; the pair table counts on
    // the empty set being first.
    std::vector<Multiset> sets { Multiset {} };
    for (std::size_t begin = 0, size = 0; size < 5; ++size) {
        // Fixed before the pass adds sets, so that each pass extends only those of the previous
        // size.
        const std::size_t end = sets.size();
        for (std::size_t index = begin; index < end; ++index) {
            // Starting at the last rank lists each multiset once: {3} grows to {3,3} and {3,4},
            // but {2,3} comes from {2}.
            const int lowest = sets[index].empty() ? 0 : sets[index].back();
            for (int rank = lowest; rank < RANKS; ++rank) {
                Multiset longer = sets[index];
                longer.push_back(rank);
                sets.push_back(std::move(longer));
            }
        }
        begin = end;
    }
    return sets;
}

std::vector<Card> cardsOf(const Multiset& ranks, bool sameSuit)
{
    std::vector<Card> cards;
    // The suits cycle C, D, H, S, C, so a mixed row of five is never a flush.
    for (std::size_t index = 0; index < ranks.size(); ++index)
        cards.push_back(Card { ranks[index] + 2, sameSuit ? 'S' : SUITS[index % 4] });
    return cards;
}

// The rules' order of a five-card row, worked out the long way from its rank groups.
HandValue fiveByRules(const Multiset& ranks, bool flush)
{
    std::vector<Card> cards = cardsOf(ranks, flush);
    HandValue value = evaluateGroups(cards);
    const std::array<int, 5>& r = value.ranks;
    const bool distinct = value.category == Category::HIGH_CARD;
    // Needs the ranks in descending order. 9 8 7 6 5 spans four and gives 9; A 5 4 3 2 spans
    // twelve and gives 5. Repeated ranks are ruled out first, as 9 8 8 6 5 spans four too.
    const int straightTop = !distinct ? 0 : r[0] - r[4] == 4 ? r[0] : r[0] == ACE && r[1] == 5 ? 5 : 0;
    if (straightTop > 0) {
        value.category = flush ? Category::STRAIGHT_FLUSH : Category::STRAIGHT;
        value.ranks = { straightTop, 0, 0, 0, 0 };
        return value;
    }
    // A flush only raises weaker categories; stronger ones stay as they are.
    if (flush && value.category < Category::FLUSH)
        value.category = Category::FLUSH;
    return value;
}

}

CardId cardId(Card card)
{
    const int suit = static_cast<int>(std::find(SUITS, SUITS + 4, card.suit) - SUITS);
    return cardId(card.rank, suit & 3);
}

Card cardOf(CardId id) { return Card { rankIndexOf(id) + 2, SUITS[suitIndexOf(id)] }; }

std::optional<CardId> parseCardId(std::string_view code)
{
    // Character tables: a wrong character reads as -1, so a code is judged without branching on each letter.
    static constexpr auto CODES = [] {
        std::array<std::array<signed char, 256>, 2> tables {};
        for (auto& table : tables)
            table.fill(-1);
        const char* rankLetters = "23456789TJQKA";
        for (int index = 0; index < 13; ++index)
            tables[0][static_cast<unsigned char>(rankLetters[index])] = static_cast<signed char>(index);
        // The letter held index 8 so that J lands on 9; unset, it makes "TH" fail.
        tables[0][static_cast<unsigned char>('T')] = -1; // ten is written "10"
        for (int suit = 0; suit < 4; ++suit)
            tables[1][static_cast<unsigned char>(SUITS[suit])] = static_cast<signed char>(suit);
        return tables;
    }();
    const std::size_t size = code.size();
    if (size < 2 || size > 3)
        return std::nullopt;
    const int suit = CODES[1][static_cast<unsigned char>(code[size - 1])];
    // A three-character code must start with "10": "10H" gives 8 * 4 + 2 = 34.
    const int rank = size == 3 ? (code[0] == '1' && code[1] == '0' ? 8 : -1) : CODES[0][static_cast<unsigned char>(code[0])];
    if (suit < 0 || rank < 0)
        return std::nullopt;
    return static_cast<CardId>(rank * 4 + suit);
}

const HandTables& HandTables::get()
{
    static const HandTables tables;
    return tables;
}

// The value must be in the table; for another one the search gives the position where it would be
// inserted.
HandRank HandTables::rankOf(const HandValue& value) const
{
    return static_cast<HandRank>(std::lower_bound(m_values.begin(), m_values.end(), value) - m_values.begin());
}

HandTables::HandTables()
{
    const std::vector<Multiset> sets = allMultisets();
    // There are 8568 multisets, so a state fits in 16 bits.
    std::map<Multiset, std::uint16_t> stateOf;
    for (std::size_t index = 0; index < sets.size(); ++index)
        stateOf[sets[index]] = static_cast<std::uint16_t>(index);

    m_step.assign(sets.size() * RANKS, 0);
    // Shorter sets come first, so the loop ends at the first full one; no step leaves a full
    // state.
    for (std::size_t index = 0; index < sets.size() && sets[index].size() < 5; ++index) {
        for (int rank = 0; rank < RANKS; ++rank) {
            Multiset longer = sets[index];
            // Keeps the set ascending, as the map's keys are: {2,5} with 3 becomes {2,3,5}.
            longer.insert(std::upper_bound(longer.begin(), longer.end(), rank), rank);
            m_step[index * RANKS + rank] = stateOf.at(longer);
        }
    }
    m_pairs.resize(RANKS * RANKS);
    for (int first = 0; first < RANKS; ++first) {
        // The inner lookup reads the row of state 0, which gives the state of `first` alone.
        for (int second = 0; second < RANKS; ++second)
            m_pairs[first * RANKS + second] = m_step[m_step[first] * RANKS + second];
    }

    // Every value a row can have, three-card and five-card alike, numbered in the rules' order.
    std::vector<HandValue> plain(sets.size()), flush(sets.size());
    std::vector<HandValue> all;
    for (std::size_t index = 0; index < sets.size(); ++index) {
        if (sets[index].size() == 5) {
            plain[index] = fiveByRules(sets[index], false);
            flush[index] = fiveByRules(sets[index], true);
            all.push_back(plain[index]);
            all.push_back(flush[index]);
        } else if (sets[index].size() == 3) {
            plain[index] = evaluateGroups(cardsOf(sets[index], false));
            all.push_back(plain[index]);
        }
    }
    std::sort(all.begin(), all.end());
    // Equal values merge into one position, so tied rows get equal strengths.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    m_values = all;
    auto rankOf = [&](const HandValue& value) {
        return static_cast<HandRank>(std::lower_bound(all.begin(), all.end(), value) - all.begin());
    };
    m_plain.assign(sets.size(), 0);
    m_flush.assign(sets.size(), 0);
    m_three.assign(RANKS * RANKS * RANKS, 0);
    // A second pass, because positions are known only once all values are sorted.
    for (std::size_t index = 0; index < sets.size(); ++index) {
        if (sets[index].size() == 5) {
            m_plain[index] = rankOf(plain[index]);
            m_flush[index] = rankOf(flush[index]);
        }
    }
    // Filled for every order of the ranks, so lookups need no sorting: 0,1,2 at index 15 and 2,1,0
    // at 351 hold the same strength.
    for (int a = 0; a < RANKS; ++a)
        for (int b = 0; b < RANKS; ++b)
            for (int c = 0; c < RANKS; ++c)
                m_three[(a * RANKS + b) * RANKS + c] = rankOf(plain[m_step[m_pairs[a * RANKS + b] * RANKS + c]]);
}

}
