#pragma once
// One player's hand in one round as the app reads it: the three rows, the cards dealt this turn, their turn
// numbers, the joker and the pineapple discard, with the JSON text it travels in. Read leniently: a bad text
// or value reads as empty or absent, never throws.

#include "records/JsonText.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app {

using records::decodeJsonObject;
using records::isFlagOn;
using records::wholeNumber;
using records::writeWholeNumbersAsIntegers;

class TarrowindHand {
public:
    enum HandType : int {
        SHORT = 0,
        MIDDLE = 1,
        LONG = 2,
        PLAYABLE = 3,
        DISCARD = 4,
    };

    struct JokerCheck {
        int count { 0 };
        bool joker { false };
        int location { -1 };
    };

    using CardOrderMap = std::map<std::string, long long>;

    std::string serialize() const;
    // Returns false when the text is not a JSON object; the hand is then read as from an empty object.
    bool unserialize(const std::string& text, bool fantasy, bool pineapple);

    void setHand(int type, const std::optional<std::string>& text);
    void addCard(const std::string& code, int type);
    std::vector<std::string>* getHand(int type);
    const std::vector<std::string>* getHand(int type) const;
    std::vector<std::string>& getShortHand() { return m_shortHand; }
    std::vector<std::string>& getMiddleHand() { return m_middleHand; }
    std::vector<std::string>& getLongHand() { return m_longHand; }
    std::vector<std::string>& getPlayableCards() { return m_playableCards; }
    const std::vector<std::string>& getPlayableCards() const { return m_playableCards; }
    int getNumberOfPlayableCards() const { return static_cast<int>(m_playableCards.size()); }
    std::string toString(int type) const;

    JokerCheck checkJokers() const;
    bool hasJoker() const;
    void setJokerValue(const std::string& code);

    const std::optional<CardOrderMap>& cardOrder() const { return m_cardOrder; }
    const CardOrderMap& originalCardOrder() const { return m_originalCardOrder; }
    const std::optional<long long>& jokerPlacement() const { return m_jokerPlacement; }
    const std::optional<std::string>& jokerValue() const { return m_jokerValue; }
    const std::optional<long long>& jokerWhichHand() const { return m_jokerWhichHand; }
    const std::optional<std::string>& discard() const { return m_discard; }

    static long long turnNumber(long long dealOrder, bool fantasy, bool pineapple);

private:
    std::vector<std::string>* list(int type);
    const std::vector<std::string>* list(int type) const;
    void readCardOrders(const nlohmann::json& orders, bool fantasy, bool pineapple);

    std::vector<std::string> m_shortHand;
    std::vector<std::string> m_middleHand;
    std::vector<std::string> m_longHand;
    std::vector<std::string> m_playableCards;
    std::optional<CardOrderMap> m_cardOrder { CardOrderMap {} };
    CardOrderMap m_originalCardOrder;
    std::optional<long long> m_jokerPlacement { -1 };
    std::optional<std::string> m_jokerValue;
    std::optional<long long> m_jokerWhichHand { -1 };
    std::optional<std::string> m_discard;
};

}
