/*
 * Stretches passwords into repeated MD5 digests and makes ids by hashing a one-time text.
 */
#include "app/scripts/shell/Digest.h"

#include "BuildSettings.h"
#include "platform/Digest.h"

namespace app {

std::string digestPassword(std::string_view password, std::string_view salt)
{
    std::string text;
    text.reserve(password.size() + salt.size());
    text.append(password);
    text.append(salt);
    // Changing the round count or the order of password and salt changes the digests, which then
    // no longer match those made before.
    for (int round = 0; round < DIGEST_ROUNDS; ++round)
        text = platform::md5Hex(text);
    return text;
}

std::string digestPassword(std::string_view password)
{
    return digestPassword(password, buildsettings::PASSWORD_SALT);
}

IdGenerator::IdGenerator(std::function<int64_t()> nowMs)
    : m_nowMs(std::move(nowMs))
{
}

std::string IdGenerator::generateUniqueID(const std::string& seed)
{
    // The counter keeps calls within one millisecond apart.
    std::string unique = platform::secureRandomHex(16) + "-" + std::to_string(m_nowMs()) + "-" + std::to_string(++m_counter);
    return platform::md5Hex(unique + seed);
}

}
