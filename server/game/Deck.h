#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace server::game {

// One round's shuffled deck. The same seed gives the same order on every machine (mt19937_64 and
// our own Fisher-Yates), so a stored seed replays a round exactly.
class Deck {
public:
    Deck(std::uint64_t seed, bool withJoker);

    // 52 cards in suit-major order, then "RR" when the joker plays.
    static std::vector<std::string> ordered(bool withJoker);

    const std::vector<std::string>& cards() const { return m_cards; }
    std::size_t size() const { return m_cards.size(); }
    const std::string& at(std::size_t position) const { return m_cards.at(position); }

private:
    std::vector<std::string> m_cards;
};

}
