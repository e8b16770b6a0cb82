/*
 * Turns request values into form encoding and joins them into a body. FormBody keeps raw values,
 * so value gives back what was added, and text encodes them on the way out; names are written as
 * they are.
 */
#include "app/scripts/shell/Urlencode.h"

namespace app {

namespace {

bool keepsItsByte(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == ' ';
}

void appendEscaped(std::string& out, unsigned char byte)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    out += '%';
    // The high four bits come first: byte 0xC3 gives 12 and 3, so "%C3".
    out += HEX[byte >> 4];
    out += HEX[byte & 0x0F];
}

}

std::string urlencode(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        // A plain char may be signed, and a negative value would index outside HEX.
        auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            out += "%0D%0A";
        } else if (byte == ' ') {
            out += '+';
        } else if (keepsItsByte(byte)) {
            out += c;
        } else {
            appendEscaped(out, byte);
        }
    }
    return out;
}

std::optional<std::string> urlencode(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    // The explicit view picks the other overload; a plain string would fit both.
    return urlencode(std::string_view(*text));
}

FormBody& FormBody::add(std::string name, std::string value)
{
    m_fields.emplace_back(std::move(name), std::move(value));
    return *this;
}

FormBody& FormBody::add(std::string name, int64_t number)
{
    return add(std::move(name), std::to_string(number));
}

bool FormBody::has(std::string_view name) const
{
    return value(name).has_value();
}

std::optional<std::string> FormBody::value(std::string_view name) const
{
    // With a repeated name the first field added wins, though text writes them all.
    for (const auto& [fieldName, fieldValue] : m_fields) {
        if (fieldName == name)
            return fieldValue;
    }
    return std::nullopt;
}

std::string FormBody::text() const
{
    std::string out;
    for (const auto& [name, value] : m_fields) {
        // Comparing addresses, not names, finds the first field even when its name occurs again
        // later.
        if (&name != &m_fields.front().first)
            out += '&';
        out += name;
        out += '=';
        out += urlencode(std::string_view(value));
    }
    return out;
}

}
