/*
 * Prepares text for the table: splits a player's name over two turn lines, shortens text to fit,
 * and turns JSON values into labels and round numbers.
 */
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
    const std::string suffix = TURN_TAIL;
    std::vector<std::string> parts = words(alias);
    const std::string head = TURN_HEAD;
    if (parts.empty())
        return { head + "your", "opponent" + suffix };
    if (parts.size() == 1)
        return { head, parts[0] + suffix };
    if (parts.size() == 2)
        return { head + parts[0], parts[1] + suffix };
    // Taken from the alias itself, so the spacing between the remaining words survives: "Ann van
    // Berg" gives "Ann" and " van Berg".
    std::string rest = alias.substr(alias.find(parts[0]) + parts[0].size());
    return { head + parts[0], rest + suffix };
}

std::string cutKeeping(const std::string& text, size_t head, size_t tail, const std::function<bool(const std::string&)>& fits)
{
    // Text with nothing between head and tail comes back uncut even if it does not fit. Both count
    // bytes, so they must not split a character.
    if (fits(text) || head + tail >= text.size())
        return text;
    const std::string middle = text.substr(head, text.size() - head - tail);
    // Where each character of the middle ends, so no cut falls inside one.
    std::vector<size_t> ends;
    for (size_t i = 1; i <= middle.size(); ++i) {
        // A UTF-8 continuation byte has 10 as its top bits, so a character ends just before any
        // other byte.
        if (i == middle.size() || (static_cast<unsigned char>(middle[i]) & 0xC0) != 0x80)
            ends.push_back(i);
    }
    auto cut = [&](size_t characters) {
        std::string kept = middle.substr(0, characters == 0 ? 0 : ends[characters - 1]);
        while (!kept.empty() && std::isspace(static_cast<unsigned char>(kept.back())))
            kept.pop_back();
        return text.substr(0, head) + kept + "\u2026" + text.substr(text.size() - tail);
    };
    size_t low = 0;
    size_t high = ends.size() - 1;
    while (low < high) {
        // Searches for the most middle characters that fit, assuming shorter text fits whenever
        // longer does. Rounding up lets low advance when high is one above it. If nothing fits,
        // the cut keeping no middle is returned.
        size_t mid = (low + high + 1) / 2;
        if (fits(cut(mid)))
            low = mid;
        else
            high = mid - 1;
    }
    return cut(low);
}

std::string valueText(const nlohmann::json& value)
{
    if (value.is_number())
        return shortestNumber(value.get<double>());
    if (value.is_string())
        return value.get<std::string>();
    // Replacing invalid UTF-8 keeps dump from throwing.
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
    // NaN fails the comparison with its own floor and infinity fails the limit, so the cast below
    // stays in range.
    if (!number || *number != std::floor(*number) || std::fabs(*number) > 1e12)
        return std::nullopt;
    return static_cast<long long>(*number);
}

}
