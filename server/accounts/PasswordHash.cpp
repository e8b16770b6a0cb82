/*
 * Turns a password digest into a self-describing record and checks a later digest against such a
 * record. hashPassword draws a fresh salt and joins scheme, iteration count, salt and hash with
 * '$'; verifyPassword splits the record and derives again with the salt and count found in it.
 * Both rely on derive, so changing how it works would stop stored records from matching.
 */
#include "server/accounts/PasswordHash.h"

#include "server/accounts/Crypto.h"

#include <openssl/evp.h>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace accounts {

namespace {

constexpr std::string_view SCHEME = "pbkdf2-sha256";
constexpr size_t SALT_BYTES = 16;
constexpr size_t HASH_BYTES = 32;
constexpr int MAX_ITERATIONS = 10000000;

// The salt goes in as its hex characters, not as the bytes they spell; decoding it first would
// give other hashes.
std::string derive(std::string_view digest, std::string_view saltHex, int iterations)
{
    unsigned char hash[HASH_BYTES];
    if (PKCS5_PBKDF2_HMAC(digest.data(), int(digest.size()),
            reinterpret_cast<const unsigned char*>(saltHex.data()), int(saltHex.size()),
            iterations, EVP_sha256(), int(HASH_BYTES), hash) != 1)
        throw std::runtime_error("password hashing failed");
    return toHex(hash, HASH_BYTES);
}

// Empty parts are kept, so "a$$b" gives three. The parts are views into `text` and must not
// outlive it.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

}

std::string hashPassword(std::string_view digest, int iterations)
{
    std::string salt = randomHex(SALT_BYTES);
    return std::string(SCHEME) + "$" + std::to_string(iterations) + "$" + salt + "$" + derive(digest, salt, iterations);
}

void spendVerifyWork(std::string_view digest, int iterations)
{
    derive(digest, std::string(SALT_BYTES * 2, '0'), iterations);
}

bool verifyPassword(std::string_view digest, std::string_view record)
{
    auto parts = split(record, '$');
    if (parts.size() != 4 || parts[0] != SCHEME)
        return false;
    int iterations = 0;
    auto [end, error] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // The whole field must be the number: "1000x" parses as 1000 but stops before the x and is
    // refused.
    if (error != std::errc() || end != parts[1].data() + parts[1].size() || iterations < 1 || iterations > MAX_ITERATIONS)
        return false;
    return equalsConstantTime(derive(digest, parts[2], iterations), parts[3]);
}

}
