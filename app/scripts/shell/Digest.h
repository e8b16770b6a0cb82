#pragma once
// The password digest, the only form in which a password leaves its field, and the ids the client makes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace app {

inline constexpr int DIGEST_ROUNDS = 1023;

// The password followed by the salt, then MD5 applied 1023 times, each time to the previous 32-hex text.
std::string digestPassword(std::string_view password, std::string_view salt);
// The same with the salt of the build settings.
std::string digestPassword(std::string_view password);

// Makes 32-hex ids from a text unique to each call: fresh random bytes, the time and a counter of its own.
class IdGenerator {
public:
    explicit IdGenerator(std::function<int64_t()> nowMs);
    std::string generateUniqueID(const std::string& seed);

private:
    std::function<int64_t()> m_nowMs;
    uint64_t m_counter { 0 };
};

}
