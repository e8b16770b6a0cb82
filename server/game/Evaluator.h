#pragma once

#include "server/game/Card.h"

#include <array>
#include <compare>
#include <cstdint>
#include <span>

namespace server::game {

enum class Category {
    HIGH_CARD,
    PAIR,
    TWO_PAIR,
    TRIPS,
    STRAIGHT,
    FLUSH,
    FULL_HOUSE,
    QUADS,
    STRAIGHT_FLUSH,
    FIVE_OF_A_KIND,
};

// The strength of one row: its category, then the ranks that break ties (groups first, then kickers,
// highest first; 0 where a shorter row has no card). Suits never break a tie.
struct HandValue {
    Category category { Category::HIGH_CARD };
    std::array<int, 5> ranks {};

    // One number that orders values exactly as the rules compare rows, also a top row against a middle row.
    std::uint32_t key() const;
    bool isRoyalFlush() const { return category == Category::STRAIGHT_FLUSH && ranks[0] == ACE; }
    std::strong_ordering operator<=>(const HandValue& other) const { return key() <=> other.key(); }
    bool operator==(const HandValue& other) const { return key() == other.key(); }
};

// The strength of a row as one number that orders rows exactly as `HandValue` does, five-card and
// three-card rows in one order (so a top row compares with a middle row by its number).
using HandRank = std::uint16_t;

// Table lookups: what every evaluation below rests on.
HandRank rankOfFive(std::span<const Card, 5> cards);
HandRank rankOfThree(std::span<const Card, 3> cards);

// A five-card row: straights (A-2-3-4-5 the lowest) and flushes count; a card may repeat (the joker's choice).
HandValue evaluateFive(std::span<const Card, 5> cards);
// A top row of three: high card, pair or trips only.
HandValue evaluateThree(std::span<const Card, 3> cards);
// Any row of up to five cards, by its rank groups alone: what a partly filled row already holds.
HandValue evaluateGroups(std::span<const Card> cards);
// A full row of three or five cards; other sizes are judged by their groups.
HandValue evaluateRow(std::span<const Card> cards);

// The bottom weaker than the middle, or the middle weaker than the top.
bool isMisset(const HandValue& top, const HandValue& middle, const HandValue& bottom);

}
