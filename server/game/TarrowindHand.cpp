/*
 * Turns a hand record into JSON text and back, and answers small questions about its rows. Reading
 * goes from unserialize() through fromJson() to the key readers, which throw BadHand on a
 * malformed value; fromJson() turns that into a failed Expected, so a caller gets a whole hand or
 * a message. Writing goes through toJson(), which uses the same keys.
 */
#include "server/game/TarrowindHand.h"

#include "server/game/JsonText.h"

#include <algorithm>
#include <stdexcept>

namespace server::game {

namespace {

// Carries a reader's message up to fromJson(), the one place that catches it.
struct BadHand : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::string> readCodes(const nlohmann::json& object, const char* key)
{
    // A missing key means no cards, but a key holding null is present and so fails the text check
    // below.
    if (!object.contains(key))
        return {};
    const nlohmann::json& value = object.at(key);
    if (!value.is_string())
        throw BadHand(std::string("The hand's ") + key + " is not a text.");
    std::vector<std::string> codes = splitCodes(value.get<std::string>());
    for (const std::string& code : codes) {
        if (!isDealtCode(code))
            throw BadHand("The hand holds \"" + code + "\", which is not a card.");
    }
    return codes;
}

std::optional<int> readNumber(const nlohmann::json& object, const char* key)
{
    if (!object.contains(key))
        return std::nullopt;
    std::optional<long long> number = wholeNumber(object.at(key));
    // The range is checked before the cast to int, so the cast can't lose anything. -1 passes, and
    // so does a number that is no row: boardCodes() only compares the value with a row and doesn't
    // index by it.
    if (!number || *number < -1 || *number > 100)
        throw BadHand(std::string("The hand's ") + key + " is not a small whole number.");
    return static_cast<int>(*number);
}

std::optional<std::string> readCode(const nlohmann::json& object, const char* key)
{
    if (!object.contains(key))
        return std::nullopt;
    const nlohmann::json& value = object.at(key);
    if (!value.is_string())
        throw BadHand(std::string("The hand's ") + key + " is not a text.");
    return value.get<std::string>();
}

std::optional<std::map<std::string, int>> readOrders(const nlohmann::json& object)
{
    if (!object.contains("m_cardOrders"))
        return std::nullopt;
    const nlohmann::json& value = object.at("m_cardOrders");
    if (!value.is_object())
        throw BadHand("The hand's m_cardOrders is not an object.");
    std::map<std::string, int> orders;
    for (const auto& [code, order] : value.items()) {
        // An entry counts only if its key is a dealt card and its order lies from 1 to 100; one
        // bad entry rejects the whole hand.
        std::optional<long long> number = wholeNumber(order);
        if (!isDealtCode(code) || !number || *number < 1 || *number > 100)
            throw BadHand("The hand's card orders hold a bad entry for \"" + code + "\".");
        orders[code] = static_cast<int>(*number);
    }
    return orders;
}

}

const char* rowKey(int row)
{
    static constexpr std::array<const char*, 3> KEYS { "m_shortHand", "m_middleHand", "m_longHand" };
    // A row out of range throws std::out_of_range; a negative one becomes a huge index in the cast
    // and throws as well.
    return KEYS.at(static_cast<std::size_t>(row));
}

std::size_t TarrowindHand::placedCount() const
{
    return m_rows[SHORT].size() + m_rows[MIDDLE].size() + m_rows[LONG].size();
}

bool TarrowindHand::holdsJokerInRows() const
{
    return std::any_of(m_rows.begin(), m_rows.end(),
        [](const auto& row) { return std::find(row.begin(), row.end(), JOKER) != row.end(); });
}

// Once the joker has been given its card, the row holds that card and not the joker. This puts the
// joker back in its place and leaves m_rows as it is.
std::vector<std::string> TarrowindHand::boardCodes() const
{
    std::vector<std::string> codes;
    for (int row = SHORT; row <= LONG; ++row) {
        bool substituted = false;
        for (const std::string& code : m_rows[row]) {
            // `substituted` limits the swap to the first match, so a second copy of the same code
            // in that row keeps its own value.
            const bool isChosen = !substituted && m_jokerValue && m_jokerWhichHand == row && code == *m_jokerValue;
            substituted = substituted || isChosen;
            codes.push_back(isChosen ? std::string(JOKER) : code);
        }
    }
    return codes;
}

nlohmann::json TarrowindHand::toJson() const
{
    nlohmann::json object = nlohmann::json::object();
    for (int row = SHORT; row <= LONG; ++row)
        object[rowKey(row)] = joinCodes(m_rows[row]);
    object["m_playableCards"] = joinCodes(m_playableCards);
    // Unset fields are left out rather than written as null, because the readers above take a
    // missing key as unset but refuse null.
    if (m_cardOrders)
        object["m_cardOrders"] = *m_cardOrders;
    if (m_jokerPlacement)
        object["m_jokerPlacement"] = *m_jokerPlacement;
    if (m_jokerValue)
        object["m_jokerValue"] = *m_jokerValue;
    if (m_jokerWhichHand)
        object["m_jokerWhichHand"] = *m_jokerWhichHand;
    if (m_discard)
        object["m_discard"] = *m_discard;
    return object;
}

std::string TarrowindHand::serialize() const { return dumpJson(toJson()); }

Expected<TarrowindHand> TarrowindHand::fromJson(const nlohmann::json& object)
{
    if (!object.is_object())
        return fail("The hand is not a JSON object.");
    // A throw partway drops the half-filled hand. Only BadHand is caught; other exceptions pass
    // through to the caller.
    try {
        TarrowindHand hand;
        for (int row = SHORT; row <= LONG; ++row)
            hand.m_rows[row] = readCodes(object, rowKey(row));
        hand.m_playableCards = readCodes(object, "m_playableCards");
        hand.m_cardOrders = readOrders(object);
        hand.m_jokerPlacement = readNumber(object, "m_jokerPlacement");
        hand.m_jokerValue = readCode(object, "m_jokerValue");
        hand.m_jokerWhichHand = readNumber(object, "m_jokerWhichHand");
        hand.m_discard = readCode(object, "m_discard");
        return hand;
    } catch (const BadHand& error) {
        return fail(error.what());
    }
}

Expected<TarrowindHand> TarrowindHand::unserialize(std::string_view text)
{
    std::optional<nlohmann::json> object = parseObject(text);
    if (!object)
        return fail("The hand is not a JSON object.");
    return fromJson(*object);
}

}
