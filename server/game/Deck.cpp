/*
 * Builds a round's cards in a fixed order and shuffles them with a generator started from the
 * seed, so the seed and the joker flag alone settle the result.
 */
#include "server/game/Deck.h"

#include "server/game/Card.h"

#include <random>
#include <utility>

namespace server::game {

namespace {

// Unbiased draw below bound; std::uniform_int_distribution differs between standard libraries.
std::uint64_t drawBelow(std::mt19937_64& generator, std::uint64_t bound)
{
    // The largest multiple of bound within UINT64_MAX. Draws from there up are thrown away, so
    // each remainder has equally many draws behind it; bound must not be 0.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t draw = generator();
    while (draw >= limit)
        draw = generator();
    return draw % bound;
}

}

Deck::Deck(std::uint64_t seed, bool withJoker)
    : m_cards(ordered(withJoker))
{
    std::mt19937_64 generator(seed);
    for (std::size_t last = m_cards.size() - 1; last > 0; --last)
        std::swap(m_cards[last], m_cards[drawBelow(generator, last + 1)]);
}

std::vector<std::string> Deck::ordered(bool withJoker)
{
    std::vector<std::string> cards;
    for (char suit : { 'C', 'D', 'H', 'S' }) {
        for (int rank = 2; rank <= ACE; ++rank)
            cards.push_back(cardCode(Card { rank, suit }));
    }
    if (withJoker)
        cards.emplace_back(JOKER);
    return cards;
}

}
