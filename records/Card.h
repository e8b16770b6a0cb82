#pragma once
// Card codes as they travel: "10C", "AH", the joker "RR", a card's back "BB", rows joined by "|".

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

inline constexpr std::string_view JOKER = "RR";
inline constexpr std::string_view CARD_BACK = "BB";
inline constexpr int ACE = 14;

// One ordinary card; ranks 2..14 with the ace high, suits 'C', 'D', 'H', 'S'.
struct Card {
    int rank { 0 };
    char suit { 0 };
    auto operator<=>(const Card&) const = default;
};

// An ordinary code ("10C", "AH"); the joker, backs and empty places are not cards.
std::optional<Card> parseCard(std::string_view code);
std::string cardCode(Card card);
// "2" .. "10", "J", "Q", "K", "A": the keys of the top-row royalty tables.
std::string rankText(int rank);
bool isCardCode(std::string_view code);
// A code a deck can deal: an ordinary card or the joker.
bool isDealtCode(std::string_view code);

// The pieces between "|" in order, empty pieces dropped.
std::vector<std::string> splitCodes(std::string_view text);
std::string joinCodes(const std::vector<std::string>& codes);

}
