/*
 * These checks look at raw bytes and answer yes or no without changing the text; emailKey alone
 * builds a new one. isPlainText joins two of them: the text must first decode as UTF-8, and only
 * then is it searched for control characters. The functions keep no state apart from one compiled
 * pattern, so they can be called in any order.
 */
#include "server/accounts/FieldChecks.h"

#include <regex>

namespace accounts {

bool isLowerHex(std::string_view text, size_t length)
{
    if (text.size() != length)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool isLowerHex32(std::string_view text)
{
    return isLowerHex(text, 32);
}

bool matchesEmailPattern(std::string_view text)
{
    // Being static, the pattern is compiled once, on the first call.
    static const std::regex PATTERN("[A-Za-z0-9.%+-]+@[A-Za-z0-9.%+-]+\\.[A-Za-z0-9]{2}");
    return std::regex_search(text.begin(), text.end(), PATTERN);
}

bool isValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        unsigned int codePoint = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            extra = 1;
            codePoint = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            extra = 2;
            codePoint = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            extra = 3;
            codePoint = byte & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra and must lie inside the text: a three-byte
        // character starting at 0 in a text of two bytes fails here.
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        static constexpr unsigned int SMALLEST[] = { 0, 0x80, 0x800, 0x10000 };
        // Refuses characters written longer than needed (C0 80 decodes to 0, below 0x80), values
        // past the end of Unicode, and surrogates.
        if (codePoint < SMALLEST[extra] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

size_t utf8Length(std::string_view text)
{
    size_t length = 0;
    for (char c : text) {
        // Continuation bytes look like 10xxxxxx, so counting the others counts one byte per
        // character.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++length;
    }
    return length;
}

namespace {

bool isControl(std::string_view text, size_t at, TextKind kind)
{
    auto byte = static_cast<unsigned char>(text[at]);
    // This must come before the range test below, which would take these three for control
    // characters.
    if (kind == TextKind::MULTI_LINE && (byte == '\t' || byte == '\n' || byte == '\r'))
        return false;
    if (byte < 0x20 || byte == 0x7F)
        return true;
    // U+0080 to U+009F are written C2 80 to C2 9F.
    return byte == 0xC2 && at + 1 < text.size() && (static_cast<unsigned char>(text[at + 1]) & 0xE0) == 0x80;
}

bool holdsControl(std::string_view text, TextKind kind)
{
    for (size_t at = 0; at < text.size(); ++at) {
        if (isControl(text, at, kind))
            return true;
    }
    return false;
}

}

bool isPlainText(std::string_view text, TextKind kind)
{
    // The order matters: in valid UTF-8 the byte C2 can only start a two-byte character, which
    // isControl relies on.
    return isValidUtf8(text) && !holdsControl(text, kind);
}

std::string emailKey(std::string_view email)
{
    std::string key(email);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

}
