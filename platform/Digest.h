#pragma once
// Digests and secure random bytes for the app, which includes no crypto header.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// 32 lower-case hex digits.
std::string md5Hex(std::string_view text);
// Bytes from the system's secure generator; throws std::runtime_error when it fails.
std::vector<uint8_t> secureRandomBytes(size_t count);
// 2 x count lower-case hex digits of secure random bytes.
std::string secureRandomHex(size_t count);

}
