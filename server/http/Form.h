#pragma once
// The fields of a form body or query, decoded by the standard rules: "+" is a blank, %XX a byte,
// a "%" without two hex digits after it stays as it is. A repeated name keeps its last value, and
// line breaks after the last field are dropped.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace http {

class Form {
public:
    Form() = default;
    explicit Form(std::map<std::string, std::string> fields);

    static Form decode(std::string_view body);

    bool has(const std::string& name) const;
    // The value, or an empty text when the field is absent.
    const std::string& get(const std::string& name) const;
    std::optional<std::string> find(const std::string& name) const;

    void set(const std::string& name, std::string value);

private:
    std::map<std::string, std::string> m_fields;
};

// One encoded value back in its bytes.
std::string decodeComponent(std::string_view encoded);

}
