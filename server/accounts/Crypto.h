#pragma once
// Hashes, random tokens and comparisons that do not leak timing.

#include <string>
#include <string_view>

namespace accounts {

// Bytes from the system's random source, written as lower-case hex (two digits a byte).
std::string randomHex(size_t bytes);
// A random text of the given length from an alphabet without look-alike characters.
std::string randomPassword(size_t length);

std::string sha256Hex(std::string_view text);
std::string md5Hex(std::string_view text);
std::string toHex(const unsigned char* data, size_t size);

bool equalsConstantTime(std::string_view a, std::string_view b);

// The digest the app makes of a typed password: MD5 of password + salt, then MD5 of each
// previous result as 32 hex digits, 1023 rounds in all.
std::string clientDigest(std::string_view password, std::string_view salt);

}
