#pragma once

#include "server/game/Card.h"
#include "server/game/Evaluator.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace server::game {

// A card as a small number, (rank - 2) * 4 + suit with C, D, H, S as 0..3: what the tables are indexed by.
using CardId = std::uint8_t;
inline constexpr int CARD_IDS = 52;

constexpr CardId cardId(int rank, int suitIndex) { return static_cast<CardId>((rank - 2) * 4 + suitIndex); }
constexpr int rankIndexOf(CardId id) { return id >> 2; } // 0 for a two .. 12 for an ace
constexpr int suitIndexOf(CardId id) { return id & 3; }
CardId cardId(Card card);
Card cardOf(CardId id);
// An ordinary card code read straight into its id; nothing for the joker, backs and anything else.
std::optional<CardId> parseCardId(std::string_view code);

// The tables behind the evaluation, built once on first use and never changed after: every rank
// multiset of up to five cards is a state, a card's rank steps from one state to the next, and a full
// state has its strength with and without a flush.
class HandTables {
public:
    static const HandTables& get();

    HandRank five(CardId a, CardId b, CardId c, CardId d, CardId e) const
    {
        const bool flush = (((a ^ b) | (a ^ c) | (a ^ d) | (a ^ e)) & 3) == 0;
        return fiveOfRanks(rankIndexOf(a), rankIndexOf(b), rankIndexOf(c), rankIndexOf(d), rankIndexOf(e), flush);
    }
    // Rank indexes 0..12, in any order.
    HandRank fiveOfRanks(int a, int b, int c, int d, int e, bool flush) const
    {
        const std::uint32_t two = m_pairs[a * 13 + b];
        const std::uint32_t three = m_step[two * 13 + c];
        const std::uint32_t four = m_step[three * 13 + d];
        const std::uint32_t full = m_step[four * 13 + e];
        return flush ? m_flush[full] : m_plain[full];
    }
    HandRank three(CardId a, CardId b, CardId c) const { return threeOfRanks(rankIndexOf(a), rankIndexOf(b), rankIndexOf(c)); }
    HandRank threeOfRanks(int a, int b, int c) const { return m_three[(a * 13 + b) * 13 + c]; }
    // A full row: three cards or five.
    HandRank row(const CardId* cards, int size) const
    {
        return size == 3 ? three(cards[0], cards[1], cards[2]) : five(cards[0], cards[1], cards[2], cards[3], cards[4]);
    }
    const HandValue& value(HandRank rank) const { return m_values[rank]; }
    std::size_t rankCount() const { return m_values.size(); }
    // The strength of any value a three-card or five-card row can have.
    HandRank rankOf(const HandValue& value) const;

private:
    HandTables();

    std::vector<std::uint16_t> m_pairs; // two ranks -> state
    std::vector<std::uint16_t> m_step; // state * 13 + rank -> state
    std::vector<HandRank> m_plain; // full five-card state -> strength
    std::vector<HandRank> m_flush;
    std::vector<HandRank> m_three; // three ranks -> strength
    std::vector<HandValue> m_values; // strength -> value
};

inline HandRank rankFive(CardId a, CardId b, CardId c, CardId d, CardId e) { return HandTables::get().five(a, b, c, d, e); }
inline HandRank rankThree(CardId a, CardId b, CardId c) { return HandTables::get().three(a, b, c); }
inline const HandValue& valueOfRank(HandRank rank) { return HandTables::get().value(rank); }

}
