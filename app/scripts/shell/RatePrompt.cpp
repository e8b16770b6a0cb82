/*
 * Works out, from the settings object alone, the next count to store and whether the rate alert is
 * due. nextStep gets the old count through readCount, which takes numbers and numeric texts alike,
 * and then looks at the mark key. Nothing is written here, so the count advances only when the
 * caller stores `newCount`.
 */
#include "app/scripts/shell/RatePrompt.h"

#include <cmath>
#include <cstdlib>

namespace app::RatePrompt {

namespace {

std::optional<double> numberFromText(const std::string& text)
{
    std::string::size_type first = text.find_first_not_of(" \t\r\n");
    std::string::size_type last = text.find_last_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::nullopt;
    std::string trimmed = text.substr(first, last - first + 1);
    char* end = nullptr;
    double value = std::strtod(trimmed.c_str(), &end);
    // strtod stops at the first character it cannot use, so "12x" ends early and is refused; "inf"
    // parses whole but is not finite.
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Whole counts stay integers in the file, so they read back as 16 and not 16.0.
nlohmann::json asStoredNumber(double value)
{
    // The bound keeps the cast within int64_t; larger values stay doubles.
    if (std::floor(value) == value && std::fabs(value) < 9.0e15)
        return static_cast<int64_t>(value);
    return value;
}

bool isPromptCount(double count)
{
    return count == 15 || count == 40 || count == 70;
}

}

std::string countKey(int version)
{
    return "rate_" + std::to_string(version);
}

std::string markKey(int version)
{
    return countKey(version) + "_clicked";
}

std::optional<double> readCount(const nlohmann::json& settings, int version)
{
    if (!settings.is_object())
        return std::nullopt;
    auto found = settings.find(countKey(version));
    if (found == settings.end())
        return std::nullopt;
    if (found->is_number()) {
        double value = found->get<double>();
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    if (found->is_string())
        return numberFromText(found->get<std::string>());
    return std::nullopt;
}

Step nextStep(const nlohmann::json& settings, int version)
{
    std::optional<double> count = readCount(settings, version);
    if (!count)
        return { 1, false };
    bool marked = settings.is_object() && settings.contains(markKey(version)) && !settings.at(markKey(version)).is_null();
    // The count before this start decides: a stored 15 gives 16 and the alert, unless a non-null
    // mark is present.
    return { asStoredNumber(*count + 1), isPromptCount(*count) && !marked };
}

}
