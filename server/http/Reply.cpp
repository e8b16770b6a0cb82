#include "server/http/Reply.h"

#include <array>
#include <charconv>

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

// How each byte is written inside a JSON text: as it is (0), after a backslash (the letter to
// write), or as \u00XX ('u'). Bytes from 0x80 on are not written here.
constexpr std::array<char, 256> ESCAPES = [] {
    std::array<char, 256> escapes {};
    for (int c = 0; c < 0x20; ++c)
        escapes[c] = 'u';
    escapes['"'] = '"';
    escapes['\\'] = '\\';
    escapes['\b'] = 'b';
    escapes['\t'] = 't';
    escapes['\n'] = 'n';
    escapes['\f'] = 'f';
    escapes['\r'] = 'r';
    return escapes;
}();

// The bytes each byte adds to the text written.
constexpr std::array<unsigned char, 256> EXTRA = [] {
    std::array<unsigned char, 256> extra {};
    for (int c = 0; c < 0x100; ++c)
        extra[c] = ESCAPES[c] == 0 ? 0 : ESCAPES[c] == 'u' ? 5 : 1;
    return extra;
}();

// A text of ASCII bytes only is escaped here, into room counted first; any other text goes to the
// library, which replaces invalid UTF-8.
void appendString(std::string& out, const std::string& text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    std::size_t length = text.size() + 2;
    unsigned char bits = 0;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        length += EXTRA[byte];
        bits |= byte;
    }
    if (bits & 0x80) {
        appendAsLibraryWrites(out, Reply(text));
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + length);
    char* to = out.data() + start;
    *to++ = '"';
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const char escape = ESCAPES[byte];
        if (escape == 0) {
            *to++ = c;
            continue;
        }
        *to++ = '\\';
        *to++ = escape;
        if (escape == 'u') {
            *to++ = '0';
            *to++ = '0';
            *to++ = HEX[byte >> 4];
            *to++ = HEX[byte & 15];
        }
    }
    *to = '"';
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
