/*
 * Draws a 64-bit seed from OpenSSL's generator and throws on failure, so unfilled bytes never
 * become a seed.
 */
#include "server/play/Seeds.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace play {

std::uint64_t systemSeed()
{
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("the system's random source failed");
    std::uint64_t seed = 0;
    for (unsigned char byte : bytes)
        seed = (seed << 8) | byte;
    return seed;
}

}
