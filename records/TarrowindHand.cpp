#include "records/TarrowindHand.h"

#include "records/Card.h"

#include <algorithm>

namespace app {

namespace {

constexpr const char* JOKER = "RR";
constexpr char SEPARATOR = '|';
constexpr size_t MAX_PIECES = 14;

std::optional<long long> numericValue(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    return wholeNumber(*found);
}


}

std::string TarrowindHand::serialize() const
{
    nlohmann::json object = {
        { "m_shortHand", toString(SHORT) },
        { "m_middleHand", toString(MIDDLE) },
        { "m_longHand", toString(LONG) },
    };
    if (m_jokerPlacement)
        object["m_jokerPlacement"] = *m_jokerPlacement;
    if (m_jokerValue)
        object["m_jokerValue"] = *m_jokerValue;
    if (m_jokerWhichHand)
        object["m_jokerWhichHand"] = *m_jokerWhichHand;
    if (m_discard)
        object["m_discard"] = *m_discard;
    return records::dumpJson(object);
}

bool TarrowindHand::unserialize(const std::string& text, bool fantasy, bool pineapple)
{
    auto decoded = decodeJsonObject(text);
    nlohmann::json object = decoded.value_or(nlohmann::json::object());

    setHand(SHORT, records::textOf(object, "m_shortHand"));
    setHand(MIDDLE, records::textOf(object, "m_middleHand"));
    setHand(LONG, records::textOf(object, "m_longHand"));
    setHand(PLAYABLE, records::textOf(object, "m_playableCards"));
    m_jokerPlacement = numericValue(object, "m_jokerPlacement");
    m_jokerValue = records::textOf(object, "m_jokerValue");
    m_jokerWhichHand = numericValue(object, "m_jokerWhichHand");
    m_discard = records::textOf(object, "m_discard");

    m_originalCardOrder.clear();
    auto orders = object.find("m_cardOrders");
    if (orders == object.end() || !orders->is_object())
        m_cardOrder.reset();
    else
        readCardOrders(*orders, fantasy, pineapple);
    return decoded.has_value();
}

void TarrowindHand::readCardOrders(const nlohmann::json& orders, bool fantasy, bool pineapple)
{
    m_cardOrder = CardOrderMap {};
    for (const auto& [code, value] : orders.items()) {
        auto received = wholeNumber(value);
        if (!received)
            continue;
        m_originalCardOrder[code] = *received;
        (*m_cardOrder)[code] = turnNumber(*received, fantasy, pineapple);
    }
}

long long TarrowindHand::turnNumber(long long dealOrder, bool fantasy, bool pineapple)
{
    if (fantasy)
        return 1;
    if (dealOrder >= 1 && dealOrder <= 5)
        return 1;
    if (pineapple)
        return dealOrder >= 6 && dealOrder <= 17 ? (dealOrder - 6) / 3 + 2 : dealOrder;
    return dealOrder > 5 ? dealOrder - 4 : dealOrder;
}

void TarrowindHand::setHand(int type, const std::optional<std::string>& text)
{
    auto* target = list(type);
    if (!target)
        return;
    target->clear();
    if (!text)
        return;
    size_t pieces = 0;
    size_t start = 0;
    while (pieces < MAX_PIECES) {
        size_t end = text->find(SEPARATOR, start);
        std::string piece = text->substr(start, end == std::string::npos ? std::string::npos : end - start);
        ++pieces;
        if (!piece.empty())
            target->push_back(piece);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void TarrowindHand::addCard(const std::string& code, int type)
{
    if (type == DISCARD) {
        m_discard = code;
        return;
    }
    if (auto* target = list(type))
        target->push_back(code);
}

std::vector<std::string>* TarrowindHand::getHand(int type)
{
    return type == PLAYABLE ? nullptr : list(type);
}

const std::vector<std::string>* TarrowindHand::getHand(int type) const
{
    return type == PLAYABLE ? nullptr : list(type);
}

std::string TarrowindHand::toString(int type) const
{
    const auto* source = list(type);
    return source ? records::joinCodes(*source) : std::string();
}

TarrowindHand::JokerCheck TarrowindHand::checkJokers() const
{
    JokerCheck check;
    for (int type : { SHORT, MIDDLE, LONG }) {
        const auto& row = *list(type);
        check.count += static_cast<int>(row.size());
        if (std::find(row.begin(), row.end(), JOKER) != row.end()) {
            check.joker = true;
            check.location = type;
        }
    }
    return check;
}

bool TarrowindHand::hasJoker() const
{
    auto check = checkJokers();
    return check.count == 13 && check.joker;
}

void TarrowindHand::setJokerValue(const std::string& code)
{
    auto check = checkJokers();
    if (!check.joker)
        return;
    m_jokerValue = code;
    m_jokerWhichHand = check.location;
    auto& row = *list(check.location);
    row.erase(std::find(row.begin(), row.end(), JOKER));
    row.push_back(code);
}

std::vector<std::string>* TarrowindHand::list(int type)
{
    switch (type) {
    case SHORT:
        return &m_shortHand;
    case MIDDLE:
        return &m_middleHand;
    case LONG:
        return &m_longHand;
    case PLAYABLE:
        return &m_playableCards;
    default:
        return nullptr;
    }
}

const std::vector<std::string>* TarrowindHand::list(int type) const
{
    return const_cast<TarrowindHand*>(this)->list(type);
}

}
