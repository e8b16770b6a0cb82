/*
 * Translates between the game record's text and a GameForm, unpacking the nested JSON texts on the
 * way in and packing them again on the way out. Strict reading stops at the first malformed part
 * with a message, while lenient reading drops that part and goes on. Writing builds a JSON object
 * first and then prints it.
 */
#include "records/GameForm.h"

#include "records/JsonText.h"

#include <algorithm>
#include <array>

namespace records {

namespace {

constexpr const char* HANDS = "m_playerHands";
constexpr std::array<std::string_view, 2> NESTED { "m_currentTotalScore", "m_fantasyLand" };

bool isNested(std::string_view key) { return std::find(NESTED.begin(), NESTED.end(), key) != NESTED.end(); }

std::string refusalOf(const std::string& key, const char* what) { return "The game record's " + key + " " + what; }

}

Expected<GameForm> readGameForm(std::string_view text, Reading reading)
{
    const bool strict = reading == Reading::STRICT;
    // Strict reading keeps numbers as parsed; lenient reading turns whole floats into integers,
    // here and in the nested texts below.
    std::optional<nlohmann::json> object = strict ? parseObject(text) : decodeJsonObject(text);
    if (!object)
        return fail("The game record is not a JSON object.");
    GameForm form;
    for (const auto& [key, value] : object->items()) {
        if (key == HANDS) {
            if (!value.is_object()) {
                if (strict)
                    return fail(refusalOf(key, "is not an object."));
                continue;
            }
            // Created before the loop so that an empty hands object reads as present but empty.
            form.hands.emplace();
            for (const auto& [player, hand] : value.items()) {
                if (strict && !hand.is_string())
                    return fail("The game record's hand of a player is not a JSON text.");
                (*form.hands)[player] = hand.is_string() ? hand.get<std::string>() : std::string();
            }
        } else if (isNested(key)) {
            // Stays empty for a value that is no text, even if it is already an object, so lenient
            // reading leaves that key out.
            std::optional<nlohmann::json> nested;
            if (value.is_string())
                nested = strict ? parseObject(value.get<std::string>()) : decodeJsonObject(value.get<std::string>());
            if (nested)
                form.fields[key] = *nested;
            else if (strict)
                return fail(refusalOf(key, value.is_string() ? "is not a JSON text of an object." : "is not a text."));
        } else {
            form.fields[key] = value;
        }
    }
    return form;
}

nlohmann::json gameFormJson(const GameForm& form)
{
    // Works on a copy, since the nested objects are overwritten with their texts; the caller's
    // form stays decoded.
    nlohmann::json object = form.fields;
    for (std::string_view key : NESTED) {
        auto found = object.find(key);
        if (found != object.end())
            *found = dumpJson(*found);
    }
    if (form.hands)
        object[HANDS] = *form.hands;
    return object;
}

std::string writeGameForm(const GameForm& form) { return dumpJson(gameFormJson(form)); }

}
