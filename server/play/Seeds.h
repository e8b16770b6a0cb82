#pragma once
// Where each round's deck seed and the random opponent's draw come from; tests hand in their own.

#include <cstdint>
#include <functional>

namespace play {

using SeedSource = std::function<std::uint64_t()>;

// Eight bytes from the system's random source for every call.
std::uint64_t systemSeed();

}
