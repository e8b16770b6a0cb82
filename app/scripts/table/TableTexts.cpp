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

std::string valueText(const nlohmann::json& value)
{
    if (value.is_number())
        return shortestNumber(value.get<double>());
    if (value.is_string())
        return value.get<std::string>();
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string roundText(const nlohmann::json& round)
{
    if (round.is_string())
        return round.get<std::string>();
    if (round.is_number())
        return shortestNumber(round.get<double>());
    return "";
}

std::optional<long long> roundNumber(const nlohmann::json& round)
{
    std::optional<double> number = numberOf(round);
    if (!number || *number != std::floor(*number) || std::fabs(*number) > 1e12)
        return std::nullopt;
    return static_cast<long long>(*number);
}

}
