#pragma once
// UTF-8 read the way text is drawn: a byte that starts no valid sequence reads as U+FFFD.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

struct CodePoint {
    char32_t value { 0 };
    size_t offset { 0 }; // where it starts in the text
    size_t length { 0 }; // its bytes (1 for an invalid byte)
};

// Every code point of a text in order; overlong forms, surrogates and values above U+10FFFF are invalid.
std::vector<CodePoint> decodeUtf8(const std::string& text);
void appendUtf8(std::string& out, char32_t value);
// The same text with each invalid byte replaced by U+FFFD.
std::string sanitiseUtf8(const std::string& text);

}
