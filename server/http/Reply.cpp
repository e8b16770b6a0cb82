#include "server/http/Reply.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace http {

namespace {

constexpr auto REPLACE = nlohmann::ordered_json::error_handler_t::replace;

// nlohmann's own text of a value, whose form this writer keeps.
void appendAsLibraryWrites(std::string& out, const Reply& value)
{
    out += value.dump(-1, ' ', false, REPLACE);
}

template <typename Number>
void appendNumber(std::string& out, Number number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

// Whether any of the eight bytes of `word` is more than copied: below 0x20, a quotation mark, a
// backslash, or from 0x80 on. It may say so of a word that holds none, never the other way round.
bool needsCare(std::uint64_t word)
{
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
    const auto hasZero = [](std::uint64_t x) { return (x - ONES) & ~x & HIGHS; };
    return (((word - ONES * 0x20) & ~word) | hasZero(word ^ (ONES * '"')) | hasZero(word ^ (ONES * '\\')) | word) & HIGHS;
}

// A text of ASCII bytes only is escaped here, eight bytes at a time where none needs it; any other
// text goes to the library, which replaces invalid UTF-8.
void appendString(std::string& out, const std::string& text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    const std::size_t start = out.size();
    out += '"';
    std::size_t plain = 0; // the start of the bytes not written yet that need no escape
    std::size_t at = 0;
    while (at < text.size()) {
        if (at + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + at, 8);
            if (!needsCare(word)) {
                at += 8;
                continue;
            }
        }
        const std::size_t end = std::min(at + 8, text.size());
        for (; at < end; ++at) {
            const unsigned char c = static_cast<unsigned char>(text[at]);
            if (c >= 0x80) {
                out.resize(start);
                appendAsLibraryWrites(out, Reply(text));
                return;
            }
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            out.append(text, plain, at - plain);
            plain = at + 1;
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out += HEX[c >> 4];
                out += HEX[c & 15];
            }
        }
    }
    out.append(text, plain, text.size() - plain);
    out += '"';
}

void append(std::string& out, const Reply& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null: out += "null"; break;
    case nlohmann::json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case nlohmann::json::value_t::number_integer: appendNumber(out, value.get<std::int64_t>()); break;
    case nlohmann::json::value_t::number_unsigned: appendNumber(out, value.get<std::uint64_t>()); break;
    case nlohmann::json::value_t::string: appendString(out, value.get_ref<const std::string&>()); break;
    case nlohmann::json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Reply& item : value) {
            if (!first)
                out += ',';
            first = false;
            append(out, item);
        }
        out += ']';
        break;
    }
    case nlohmann::json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            appendString(out, key);
            out += ':';
            append(out, item);
        }
        out += '}';
        break;
    }
    default: appendAsLibraryWrites(out, value); // floating-point numbers and the rest
    }
}

}

Reply refusal(const std::string& message)
{
    Reply reply;
    reply["result"] = false;
    reply["message"] = message;
    return reply;
}

Reply reloginRefusal()
{
    Reply reply = refusal(RELOGIN_MESSAGE);
    reply["relogin"] = true;
    return reply;
}

std::string dumpReply(const Reply& reply)
{
    std::string text;
    append(text, reply);
    return text;
}

}
