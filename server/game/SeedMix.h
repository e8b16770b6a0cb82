#pragma once
// The computer's counter-based random stream: a seed mixed into a well-spread number, and the
// shuffles of its simulated deals drawn from it. Each deal of the simulations needs its own shuffle,
// and seeding a larger generator for every one of them costs more than the deal's shuffle itself.

#include "server/game/HandTables.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace server::game {

inline std::uint64_t mix(std::uint64_t value)
{
    value += 0x9e3779b97f4a7c15ull;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
    return value ^ (value >> 31);
}

inline std::vector<CardId> shuffled(std::vector<CardId> cards, std::uint64_t seed)
{
    for (std::size_t last = cards.size(); last > 1; --last)
        std::swap(cards[last - 1], cards[mix(seed + last) % last]);
    return cards;
}

}
