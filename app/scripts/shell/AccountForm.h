#pragma once
// The record the three account screens hand on, forwards and back: the typed values keyed by their
// labels, then the new id, the password digest and the chosen avatar.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace app {

inline constexpr const char* EMAIL_LABEL = "Email";
inline constexpr const char* ALIAS_LABEL = "Alias";
inline constexpr const char* PASSWORD_LABEL = "Password";
inline constexpr const char* REPEAT_PASSWORD_LABEL = "Repeat Password";
inline constexpr const char* LOCATION_LABEL = "Location";

struct AccountForm {
    std::map<std::string, std::string> m_values;

    std::optional<std::string> value(const std::string& key) const;
    std::string valueOr(const std::string& key, const std::string& fallback = "") const;
    void set(const std::string& key, std::string value) { m_values[key] = std::move(value); }
    void remove(const std::string& key) { m_values.erase(key); }

    nlohmann::json toJson() const;
    // Only an object whose values are all texts is a form.
    static std::optional<AccountForm> fromJson(const nlohmann::json& record);
};

// Somewhere in the text: name characters, "@", name characters, "." and two letters or digits, where
// name characters are ASCII letters, digits, ".", "%", "+" and "-".
bool containsEmailAddress(std::string_view text);

}
