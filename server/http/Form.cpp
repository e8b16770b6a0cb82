/*
 * Decodes a form body such as "name=Ann+Lee&note=" into a map from name to value, and gives access
 * to it. decode cuts the body into pairs and passes each half to decodeComponent. has and find
 * tell a missing field from an empty one; get returns an empty text for both.
 */
#include "server/http/Form.h"

namespace http {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

std::string decodeComponent(std::string_view encoded)
{
    std::string decoded;
    decoded.reserve(encoded.size());
    // A '%' not followed by two hex digits is kept as it stands, so "50%" and "%4" come out
    // unchanged.
    for (size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0 && hexValue(encoded[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A.
            decoded += char(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

Form::Form(std::map<std::string, std::string> fields)
    : m_fields(std::move(fields))
{
}

Form Form::decode(std::string_view body)
{
    // A line break after the last field belongs to no value: an encoder writes a value's own as %0A.
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
        body.remove_suffix(1);
    Form form;
    while (!body.empty()) {
        size_t end = body.find('&');
        std::string_view pair = body.substr(0, end);
        // "a=1&&b=2" gives an empty pair in the middle, which is skipped.
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        if (pair.empty())
            continue;
        // Split before decoding, so an encoded %26 or %3D stays part of its value.
        size_t equals = pair.find('=');
        std::string name = decodeComponent(pair.substr(0, equals));
        std::string value = equals == std::string_view::npos ? std::string() : decodeComponent(pair.substr(equals + 1));
        // A name given twice keeps its last value.
        form.m_fields[name] = std::move(value);
    }
    return form;
}

bool Form::has(const std::string& name) const
{
    return m_fields.count(name) != 0;
}

const std::string& Form::get(const std::string& name) const
{
    // Static, because the returned reference must outlive the call.
    static const std::string EMPTY;
    auto found = m_fields.find(name);
    return found == m_fields.end() ? EMPTY : found->second;
}

std::optional<std::string> Form::find(const std::string& name) const
{
    auto found = m_fields.find(name);
    if (found == m_fields.end())
        return std::nullopt;
    return found->second;
}

void Form::set(const std::string& name, std::string value)
{
    m_fields[name] = std::move(value);
}

}
