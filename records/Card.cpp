/*
 * Converts between card codes and Card values through one rank table, and splits and joins rows of
 * codes. The validity checks run the parser itself, so a code counts as valid exactly when it can
 * be parsed.
 */
#include "records/Card.h"

#include <array>

namespace records {

namespace {

// The index is the rank; the two empty entries keep it so.
constexpr std::array<std::string_view, 15> RANK_TEXTS { "", "", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A" };

bool isSuit(char suit) { return suit == 'C' || suit == 'D' || suit == 'H' || suit == 'S'; }

}

std::optional<Card> parseCard(std::string_view code)
{
    // The length test comes first, so back() is not called on an empty code.
    if (code.size() < 2 || code.size() > 3 || !isSuit(code.back()))
        return std::nullopt;
    std::string_view rank = code.substr(0, code.size() - 1);
    // Starting at 2 skips the empty entries. "10C" leaves "10", which matches at index 10.
    for (int value = 2; value <= ACE; ++value) {
        if (RANK_TEXTS[value] == rank)
            return Card { value, code.back() };
    }
    return std::nullopt;
}

std::string cardCode(Card card) { return rankText(card.rank) + card.suit; }

std::string rankText(int rank)
{
    if (rank < 2 || rank > ACE)
        return {};
    return std::string(RANK_TEXTS[rank]);
}

bool isCardCode(std::string_view code) { return parseCard(code).has_value(); }

bool isDealtCode(std::string_view code) { return code == JOKER || isCardCode(code); }

std::vector<std::string> splitCodes(std::string_view text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop. "AH||RR" gives "AH" and "RR".
    while (start <= text.size()) {
        std::size_t end = text.find('|', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string joinCodes(const std::vector<std::string>& codes)
{
    std::string text;
    for (const std::string& code : codes) {
        if (!text.empty())
            text += '|';
        text += code;
    }
    return text;
}

}
