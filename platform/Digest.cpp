/*
 * Wraps OpenSSL's digest and random calls so that callers get plain strings and byte vectors. Both
 * hex functions finish in toHex, and an OpenSSL call that fails throws instead of returning a
 * result.
 */
#include "platform/Digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace platform {

static std::string toHex(const unsigned char* bytes, size_t count)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // High four bits first: 0x2f gives '2' then 'f', and 0x05 keeps its leading zero as "05".
        hex.push_back(DIGITS[bytes[i] >> 4]);
        hex.push_back(DIGITS[bytes[i] & 0xF]);
    }
    return hex;
}

std::string md5Hex(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 digest failed");
    return toHex(digest, length);
}

std::vector<uint8_t> secureRandomBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    // A count of 0 gives an empty vector without asking the generator.
    if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        throw std::runtime_error("the secure random generator failed");
    return bytes;
}

std::string secureRandomHex(size_t count)
{
    auto bytes = secureRandomBytes(count);
    return toHex(bytes.data(), bytes.size());
}

}
