#pragma once

#include "server/game/Card.h"
#include "server/game/Expected.h"

#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::game {

enum HandType : int { SHORT = 0, MIDDLE = 1, LONG = 2, PLAYABLE = 3, DISCARD = 4 };

inline constexpr std::array<std::size_t, 3> ROW_CAPACITY { 3, 5, 5 };
inline constexpr std::size_t BOARD_SIZE = 13;

// One player's hand of one round as the server keeps it: the three rows, the cards dealt this turn,
// each dealt card's deal number (from 1, over the whole round, discards included), the joker's
// deal number, its chosen card and row, and the last discard. A record: its fields are its interface,
// named as their JSON keys.
struct TarrowindHand {
    std::array<std::vector<std::string>, 3> m_rows; // SHORT, MIDDLE, LONG; a chosen joker card stands in its row
    std::vector<std::string> m_playableCards;
    std::optional<std::map<std::string, int>> m_cardOrders { std::map<std::string, int> {} };
    std::optional<int> m_jokerPlacement { -1 };
    std::optional<std::string> m_jokerValue;
    std::optional<int> m_jokerWhichHand { -1 };
    std::optional<std::string> m_discard;

    std::size_t placedCount() const;
    bool isComplete() const { return placedCount() == BOARD_SIZE; }
    // Cards dealt to this hand so far in the round (rows, unplaced and discarded).
    std::size_t dealtCount() const { return m_cardOrders ? m_cardOrders->size() : 0; }
    bool holdsJokerInRows() const;
    // The board's cards with the joker's chosen card counted as "RR" (one occurrence in its row).
    std::vector<std::string> boardCodes() const;

    // The JSON form: rows and dealt cards joined by "|", card orders as an object, absent values left out.
    nlohmann::json toJson() const;
    std::string serialize() const;
    static Expected<TarrowindHand> fromJson(const nlohmann::json& object);
    static Expected<TarrowindHand> unserialize(std::string_view text);
};

// The JSON key of a row: "m_shortHand", "m_middleHand", "m_longHand".
const char* rowKey(int row);

}
