/*
 * Stores the typed account values as texts, turns them into a JSON object and back so that screens
 * can pass them on, and looks for an email address in a text.
 */
#include "app/scripts/shell/AccountForm.h"

namespace app {

namespace {

bool isAlphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isNameCharacter(char c)
{
    return isAlphanumeric(c) || c == '.' || c == '%' || c == '+' || c == '-';
}

// After an "@" at `at`: a "." with name characters before it and two letters or digits after it.
bool hasDomainAfter(std::string_view text, size_t at)
{
    for (size_t dot = at + 2; dot + 2 < text.size() && isNameCharacter(text[dot - 1]); ++dot) {
        if (text[dot] == '.' && isAlphanumeric(text[dot + 1]) && isAlphanumeric(text[dot + 2]))
            return true;
    }
    return false;
}

}

std::optional<std::string> AccountForm::value(const std::string& key) const
{
    auto found = m_values.find(key);
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

std::string AccountForm::valueOr(const std::string& key, const std::string& fallback) const
{
    return value(key).value_or(fallback);
}

nlohmann::json AccountForm::toJson() const
{
    nlohmann::json record = nlohmann::json::object();
    for (const auto& [key, text] : m_values)
        record[key] = text;
    return record;
}

std::optional<AccountForm> AccountForm::fromJson(const nlohmann::json& record)
{
    if (!record.is_object())
        return std::nullopt;
    AccountForm form;
    for (const auto& [key, text] : record.items()) {
        // One value of another type rejects the whole record; an empty object gives an empty form.
        if (!text.is_string())
            return std::nullopt;
        form.m_values[key] = text.get<std::string>();
    }
    return form;
}

bool containsEmailAddress(std::string_view text)
{
    // Starts at 1 because the character before the "@" is read.
    for (size_t at = 1; at < text.size(); ++at) {
        if (text[at] == '@' && isNameCharacter(text[at - 1]) && hasDomainAfter(text, at))
            return true;
    }
    return false;
}

}
