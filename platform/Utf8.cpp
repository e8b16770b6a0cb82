/*
 * Converts between UTF-8 bytes and code points without ever failing: bad input becomes replacement
 * characters. readOne judges one sequence, decodeUtf8 walks the text with it, and sanitiseUtf8
 * uses the recorded offsets and lengths to copy valid parts unchanged.
 */
#include "platform/Utf8.h"

namespace platform {

namespace {

// The code point at `at`, or an invalid one-byte read.
CodePoint readOne(const std::string& text, size_t at)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    CodePoint invalid { REPLACEMENT_CHARACTER, at, 1 };
    if (lead < 0x80)
        return { lead, at, 1 };
    // The lead byte's high bits give the length; 0 means a stray continuation byte or an
    // impossible lead.
    size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return invalid;
    // The mask keeps the lead's payload bits. E2 82 AC: 0x2, then 0x82, then 0x20AC.
    char32_t value = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return invalid;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // Indexed by length. C0 80 would decode to 0, below 0x80, so it is rejected as overlong.
    static const char32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return invalid;
    return { value, at, length };
}

}

std::vector<CodePoint> decodeUtf8(const std::string& text)
{
    std::vector<CodePoint> points;
    points.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        // The length is at least 1, even for an invalid byte, so the loop always advances.
        points.push_back(readOne(text, at));
        at += points.back().length;
    }
    return points;
}

void appendUtf8(std::string& out, char32_t value)
{
    // The value must already be a valid code point; nothing checks it here. U+00E9 becomes C3 A9.
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

std::string sanitiseUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const CodePoint& point : decodeUtf8(text)) {
        // The length tells a bad byte from a genuine U+FFFD in the text, which takes three bytes.
        if (point.value == REPLACEMENT_CHARACTER && point.length == 1)
            appendUtf8(out, REPLACEMENT_CHARACTER);
        else
            out.append(text, point.offset, point.length);
    }
    return out;
}

}
