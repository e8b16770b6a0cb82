/*
 * Random bytes from OpenSSL become hex tokens or passwords, and texts become hex digests, with
 * toHex as the shared last step of tokens and digests. A failure in the library throws
 * std::runtime_error, so callers never get a short or empty result in its place. No state is kept
 * between calls.
 */
#include "server/accounts/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace accounts {

namespace {

constexpr int DIGEST_ROUNDS = 1023;
constexpr std::string_view PASSWORD_ALPHABET = "abcdefghjkmnpqrstuvwxyz23456789";

std::vector<unsigned char> randomBytes(size_t count)
{
    std::vector<unsigned char> bytes(count);
    if (count > 0 && RAND_bytes(bytes.data(), int(count)) != 1)
        throw std::runtime_error("no random bytes available");
    return bytes;
}

std::string digestHex(const EVP_MD* type, std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, type, nullptr) != 1)
        throw std::runtime_error("digest failed");
    return toHex(digest, size);
}

}

std::string toHex(const unsigned char* data, size_t size)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // The high half of the byte comes first, so 0x3C gives "3c".
        hex += DIGITS[data[i] >> 4];
        hex += DIGITS[data[i] & 15];
    }
    return hex;
}

std::string randomHex(size_t bytes)
{
    auto data = randomBytes(bytes);
    return toHex(data.data(), data.size());
}

std::string randomPassword(size_t length)
{
    // Rejection sampling keeps every character equally likely.
    const size_t limit = 256 - 256 % PASSWORD_ALPHABET.size();
    std::string password;
    // The alphabet has 31 characters, so the limit is 256 - 8 = 248: bytes 248 to 255 are dropped,
    // and 247 gives index 30, the last character. Dropped bytes can leave a batch short, hence the
    // outer loop.
    while (password.size() < length) {
        for (unsigned char byte : randomBytes(length)) {
            if (byte < limit && password.size() < length)
                password += PASSWORD_ALPHABET[byte % PASSWORD_ALPHABET.size()];
        }
    }
    return password;
}

std::string sha256Hex(std::string_view text)
{
    return digestHex(EVP_sha256(), text);
}

std::string md5Hex(std::string_view text)
{
    return digestHex(EVP_md5(), text);
}

bool equalsConstantTime(std::string_view a, std::string_view b)
{
    // CRYPTO_memcmp reads a.size() bytes of both texts, so the sizes must agree before it runs.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string clientDigest(std::string_view password, std::string_view salt)
{
    std::string digest = std::string(password) + std::string(salt);
    // Another round count, joining order or hex case would give a different digest for the same
    // password.
    for (int round = 0; round < DIGEST_ROUNDS; ++round)
        digest = md5Hex(digest);
    return digest;
}

}
