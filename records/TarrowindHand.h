#pragma once
// One player's hand of one round: the three rows, the cards dealt this turn, each dealt card's deal number
// (from 1, over the whole round, discards included), the joker's deal number, its chosen card and row, and
// the last discard. A record: its fields are its interface, named as their JSON keys. The server reads it
// strictly and stores it whole; the app reads it leniently and sends back what a turn changes.

#include "records/Expected.h"

#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

enum HandType : int { SHORT = 0, MIDDLE = 1, LONG = 2, PLAYABLE = 3, DISCARD = 4 };

inline constexpr std::array<std::size_t, 3> ROW_CAPACITY { 3, 5, 5 };
inline constexpr std::size_t BOARD_SIZE = 13;

// The JSON key of a row: "m_shortHand", "m_middleHand", "m_longHand".
const char* rowKey(int row);

// Strict refuses a record with any bad value (what the server stores must be sound); lenient reads a bad
// value as absent and keeps the rest (the app shows what it can).
enum class Reading { STRICT, LENIENT };
// The whole record as stored, or what a turn sends: the rows, the joker and the discard.
enum class HandForm { STORED, TURN };

struct TarrowindHand {
    using HandType = records::HandType;
    using enum records::HandType;
    using CardOrderMap = std::map<std::string, int>;

    struct JokerCheck {
        int count { 0 };
        bool joker { false };
        int location { -1 };
    };

    std::array<std::vector<std::string>, 3> m_rows; // SHORT, MIDDLE, LONG; a chosen joker card stands in its row
    std::vector<std::string> m_playableCards;
    std::optional<CardOrderMap> m_cardOrders { CardOrderMap {} };
    std::optional<int> m_jokerPlacement { -1 };
    std::optional<std::string> m_jokerValue;
    std::optional<int> m_jokerWhichHand { -1 };
    std::optional<std::string> m_discard;
    // Not part of the JSON form: the turn each dealt card came in, worked out from the deal numbers when the
    // app reads the hand (absent with the deal numbers).
    std::optional<CardOrderMap> m_turnNumbers { CardOrderMap {} };

    // --- the JSON form
    nlohmann::json toJson(HandForm form = HandForm::STORED) const;
    std::string serialize(HandForm form = HandForm::STORED) const;
    static Expected<TarrowindHand> fromJson(const nlohmann::json& object, Reading reading = Reading::STRICT);
    static Expected<TarrowindHand> unserialize(std::string_view text, Reading reading = Reading::STRICT);
    // The app's reading: lenient, with the turn numbers of the game's kind. False when the text is not a JSON
    // object; the hand is then read as from an empty object.
    bool unserialize(const std::string& text, bool fantasy, bool pineapple);
    // The turn a deal number belongs to: all of a fantasy-land hand is one turn; otherwise five cards, then
    // one a turn (three a turn in pineapple).
    static int turnNumber(int dealOrder, bool fantasy, bool pineapple);

    // --- what the server asks of a hand
    std::size_t placedCount() const;
    bool isComplete() const { return placedCount() == BOARD_SIZE; }
    // Cards dealt to this hand so far in the round (rows, unplaced and discarded).
    std::size_t dealtCount() const { return m_cardOrders ? m_cardOrders->size() : 0; }
    bool holdsJokerInRows() const;
    // The board's cards with the joker's chosen card counted as "RR" (one occurrence in its row).
    std::vector<std::string> boardCodes() const;

    // --- what the table does with a hand
    // A "|"-joined text of at most 14 pieces, empty pieces dropped; none empties the row.
    void setHand(int type, const std::optional<std::string>& text);
    void addCard(const std::string& code, int type);
    // A row; null for the dealt cards, the discard and any other type.
    std::vector<std::string>* getHand(int type);
    const std::vector<std::string>* getHand(int type) const;
    std::vector<std::string>& getShortHand() { return m_rows[SHORT]; }
    std::vector<std::string>& getMiddleHand() { return m_rows[MIDDLE]; }
    std::vector<std::string>& getLongHand() { return m_rows[LONG]; }
    std::vector<std::string>& getPlayableCards() { return m_playableCards; }
    const std::vector<std::string>& getPlayableCards() const { return m_playableCards; }
    int getNumberOfPlayableCards() const { return static_cast<int>(m_playableCards.size()); }
    std::string toString(int type) const;
    JokerCheck checkJokers() const;
    // The board is complete and holds the joker, whose card is still to be chosen.
    bool hasJoker() const;
    // The joker in its row becomes `code`; nothing happens without a joker on the board.
    void setJokerValue(const std::string& code);

    const std::optional<CardOrderMap>& cardOrder() const { return m_turnNumbers; }
    const CardOrderMap& originalCardOrder() const;
    const std::optional<int>& jokerPlacement() const { return m_jokerPlacement; }
    const std::optional<std::string>& jokerValue() const { return m_jokerValue; }
    const std::optional<int>& jokerWhichHand() const { return m_jokerWhichHand; }
    const std::optional<std::string>& discard() const { return m_discard; }

private:
    std::vector<std::string>* list(int type);
    const std::vector<std::string>* list(int type) const;
};

}
