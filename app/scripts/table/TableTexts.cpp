#include "app/scripts/table/TableTexts.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace app {

namespace {

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> result;
    std::string word;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty())
                result.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        result.push_back(word);
    return result;
}

}

std::pair<std::string, std::string> turnLines(const std::string& alias)
{
    const std::string suffix = "'s turn.";
    std::vector<std::string> parts = words(alias);
    if (parts.empty())
        return { "It is your", "opponent" + suffix };
    if (parts.size() == 1)
        return { "It is ", parts[0] + suffix };
    if (parts.size() == 2)
        return { "It is " + parts[0], parts[1] + suffix };
    std::string rest = alias.substr(alias.find(parts[0]) + parts[0].size());
    return { "It is " + parts[0], rest + suffix };
}

std::string formatNumber(double value)
{
    if (!std::isfinite(value))
        return "0";
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char text[32];
    std::snprintf(text, sizeof text, "%.14g", value);
    return text;
}

std::string valueText(const nlohmann::json& value)
{
    if (value.is_number())
        return formatNumber(value.get<double>());
    if (value.is_string())
        return value.get<std::string>();
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<double> numericValue(const nlohmann::json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (!value.is_string())
        return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::string roundText(const nlohmann::json& round)
{
    if (round.is_string())
        return round.get<std::string>();
    if (round.is_number())
        return formatNumber(round.get<double>());
    return "";
}

std::optional<long long> roundNumber(const nlohmann::json& round)
{
    std::optional<double> number = numericValue(round);
    if (!number || *number != std::floor(*number) || std::fabs(*number) > 1e12)
        return std::nullopt;
    return static_cast<long long>(*number);
}

}
