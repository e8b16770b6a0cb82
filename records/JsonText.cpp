/*
 * Parses, prints and interprets JSON values without throwing on malformed text. The number and
 * flag readers build on one definition of a whole number, which also drives the rewriting of
 * floats after lenient decoding.
 */
#include "records/JsonText.h"

#include <cmath>
#include <limits>

namespace records {

std::string dumpJson(const nlohmann::json& value)
{
    // An indent of -1 prints on one line, and the replace handler substitutes invalid UTF-8 where
    // the default would throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<nlohmann::json> parseObject(std::string_view text)
{
    // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

std::optional<nlohmann::json> decodeJsonObject(std::string_view text)
{
    std::optional<nlohmann::json> value = parseObject(text);
    if (value)
        writeWholeNumbersAsIntegers(*value);
    return value;
}

// Works in place through arrays and objects at any depth: 3.0 becomes 3, while 2.5 and floats too
// large for wholeNumber() stay floats.
void writeWholeNumbersAsIntegers(nlohmann::json& value)
{
    if (value.is_number_float()) {
        if (auto whole = wholeNumber(value))
            value = *whole;
        return;
    }
    if (value.is_structured()) {
        for (auto& element : value)
            writeWholeNumbersAsIntegers(element);
    }
}

bool isSwitchOn(const nlohmann::json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // An empty result compares unequal to 1, so null, texts and fractions are off. Unlike
    // isFlagOn(), the text "true" does not count.
    return wholeNumber(value) == 1;
}

bool isFlagOn(const nlohmann::json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() == 1.0;
    return value.is_string() && value.get<std::string>() == "true";
}

std::optional<std::string> textOf(const nlohmann::json& object, std::string_view key)
{
    if (!object.is_object())
        return std::nullopt;
    auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

std::optional<long long> wholeNumber(const nlohmann::json& value)
{
    // Tested first because the library also reports unsigned values as integers; the branch below
    // would convert one above the long long maximum without noticing.
    if (value.is_number_unsigned()) {
        auto number = value.get<unsigned long long>();
        if (number > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return std::nullopt;
        return static_cast<long long>(number);
    }
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float()) {
        // The limit lies just under 2^63, about 9.223e18, the first value a long long cannot hold.
        double number = value.get<double>();
        // Bounds keep the conversion defined; a fraction is not a whole number.
        if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        return static_cast<long long>(number);
    }
    return std::nullopt;
}

}
