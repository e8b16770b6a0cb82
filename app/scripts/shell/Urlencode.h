#pragma once
// Form encoding of request values, and the one builder every request body goes through.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// Line feeds become CR LF; every byte but an ASCII letter, digit or blank becomes %XX; blanks become "+".
std::string urlencode(std::string_view text);
std::optional<std::string> urlencode(const std::optional<std::string>& text);

// Fields in the order they are added; each value is encoded exactly once, when the body is written.
class FormBody {
public:
    FormBody& add(std::string name, std::string value);
    FormBody& add(std::string name, const char* value) { return add(std::move(name), std::string(value)); }
    FormBody& add(std::string name, int64_t number);
    FormBody& add(std::string name, int number) { return add(std::move(name), static_cast<int64_t>(number)); }

    bool has(std::string_view name) const;
    bool isEmpty() const { return m_fields.empty(); }
    // The raw value of a field, as a screen handed it in.
    std::optional<std::string> value(std::string_view name) const;
    std::string text() const;

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};

}
