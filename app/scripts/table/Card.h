#pragma once
// One parsed card code and the two orders the table sorts the dealt cards by.

#include <optional>
#include <string>
#include <vector>

namespace app {

class Card {
public:
    explicit Card(const std::string& code);

    // "A" 1, "2".."10" their number, "J" 11, "Q" 12, "K" 13, "R" 0, "B" -1; anything else has no rank.
    static std::optional<int> getRankFromDescription(const std::string& text);

    // 1 when this card comes first (lower rank), 0 for equal ranks, -1 when it comes later.
    int compareRank(const Card& other) const;
    // 1 when this card comes first by suit letter; the joker always comes last, even against a joker.
    int compareSuit(const Card& other) const;

    const std::optional<int>& rank() const { return m_rank; }
    const std::string& suit() const { return m_suit; }

private:
    std::optional<int> m_rank;
    std::string m_suit;
};

enum class CardOrder {
    VALUE = 0,
    SUIT = 1,
};

// Strict comes-before tests; a card with no rank comes after every card that has one.
bool comesBeforeByValue(const Card& a, const Card& b);
bool comesBeforeBySuit(const Card& a, const Card& b);

void sortCardCodes(std::vector<std::string>& codes, CardOrder order);

}
