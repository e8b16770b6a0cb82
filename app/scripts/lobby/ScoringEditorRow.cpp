/*
 * Translates a rules record into a flat list of editor rows and back. buildEditorRows lays out
 * fixed rows, then the top, middle and bottom hands, each row remembering which key its value came
 * from. What the player changes is kept apart, in a map from row position to value, and
 * currentValue lets it win over the row's default. editedRules walks the same rows to write a new
 * record, so a map of choices fits only the list it was made for. The remaining functions read
 * loosely typed values, since numbers and switches may also arrive as text.
 */
#include "app/scripts/lobby/ScoringEditorRow.h"

#include "app/scripts/shell/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace app {

namespace {

using Json = nlohmann::json;

// JSON objects list their keys in text order by default, which puts "10" before "2" and "A" before
// "J"; this array gives the card order instead.
const char* const RANK_ORDER[] = { "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A" };

// A row's shown name and the key of its value in the rules record.
struct KeyedRow {
    const char* name;
    const char* variable;
};

const KeyedRow MIDDLE_ROWS[] = { { "Three of a Kind", "m_MiddleTrips" }, { "Straight", "m_MiddleStraight" },
    { "Flush", "m_MiddleFlush" }, { "Full House", "m_MiddleFullHouse" }, { "Four of a Kind", "m_MiddleQuads" },
    { "Straight Flush", "m_MiddleStraightFlush" }, { "Royal Flush", "m_MiddleRoyalFlush" } };

const KeyedRow BOTTOM_ROWS[] = { { "Three of a Kind", "m_LongTrips" }, { "Straight", "m_LongStraight" },
    { "Flush", "m_LongFlush" }, { "Full House", "m_LongFullHouse" }, { "Four of a Kind", "m_LongQuads" },
    { "Straight Flush", "m_LongStraightFlush" }, { "Royal Flush", "m_LongRoyalFlush" },
    { "5 of a Kind (joker)", "m_LongFiveOfAKind" } };

Json valueOf(const Json& object, const std::string& key)
{
    auto found = object.find(key);
    return found == object.end() ? Json() : *found;
}

ScoringEditorRow keyed(const Json& rules, std::string name, std::string variable, EditorRowKind kind, int min = 0)
{
    ScoringEditorRow row;
    row.name = std::move(name);
    // The lookup must come before the next line moves variable away.
    row.defaultValue = valueOf(rules, variable);
    row.variable = std::move(variable);
    row.kind = kind;
    row.min = min;
    return row;
}

ScoringEditorRow threshold(const Json& rules, std::string name, std::string variable, bool shortHand)
{
    ScoringEditorRow row = keyed(rules, std::move(name), std::move(variable), EditorRowKind::Threshold);
    row.shortHand = shortHand;
    return row;
}

// Label rows have no variable, which is how editedRules knows to skip them.
ScoringEditorRow label(std::string name, EditorRowKind kind)
{
    ScoringEditorRow row;
    row.name = std::move(name);
    row.kind = kind;
    return row;
}

// Known ranks by their value, then any other key in the object's own order.
std::vector<std::string> ranksOf(const Json& object)
{
    // An object with the keys A, 10 and X gives 10, A, X.
    std::vector<std::string> ranks;
    for (const char* rank : RANK_ORDER)
        if (object.contains(rank))
            ranks.push_back(rank);
    for (const auto& [key, value] : object.items())
        if (std::find(std::begin(RANK_ORDER), std::end(RANK_ORDER), key) == std::end(RANK_ORDER))
            ranks.push_back(key);
    return ranks;
}

std::string repeated(const std::string& rank, int times)
{
    // One letter stands for each card: "10" three times gives "TTT", "Q" twice gives "QQ".
    std::string letter = rank == "10" ? "T" : rank;
    std::string text;
    for (int i = 0; i < times; ++i)
        text += letter;
    return text;
}

void addRankRows(std::vector<ScoringEditorRow>& rows, const Json& rules, const std::string& variable, int times)
{
    // at() throws on a missing key, so buildEditorRows checks m_ShortPairs and addTopRows checks
    // m_ShortTrips2 before coming here.
    const Json& object = rules.at(variable);
    for (const auto& rank : ranksOf(object)) {
        ScoringEditorRow row;
        row.name = repeated(rank, times);
        row.defaultValue = object.at(rank);
        row.variable = variable;
        // The rows of one object share its variable; the rank kept here tells them apart when
        // editedRules puts the object together again.
        row.variableExtra = rank;
        rows.push_back(std::move(row));
    }
}

void addTopRows(std::vector<ScoringEditorRow>& rows, const Json& rules)
{
    rows.push_back(label("Top Hand", EditorRowKind::Category));
    addRankRows(rows, rules, "m_ShortPairs", 2);
    // Three of a kind may have a single value, a value for each rank, or both; each form adds rows
    // only when the record holds it.
    if (rules.contains("m_ShortTrips"))
        rows.push_back(keyed(rules, "Three of a Kind", "m_ShortTrips", EditorRowKind::Number));
    auto trips = rules.find("m_ShortTrips2");
    if (trips != rules.end() && trips->is_object())
        addRankRows(rows, rules, "m_ShortTrips2", 3);
}

void addKeyedRows(std::vector<ScoringEditorRow>& rows, const Json& rules, const char* category,
    const KeyedRow* begin, const KeyedRow* end)
{
    rows.push_back(label(category, EditorRowKind::Category));
    for (const KeyedRow* entry = begin; entry != end; ++entry)
        rows.push_back(keyed(rules, entry->name, entry->variable, EditorRowKind::Number));
}

}

const std::vector<HandThreshold>& ScoringEditorRow::thresholds() const
{
    return shortHand ? handListForShortHand() : handListForLongHand();
}

Json ScoringEditorRow::toJson() const
{
    // Optional parts are left out rather than written as null or 0, and flags are the text "true",
    // not a boolean. A Rounds row with default 10 gives name "Rounds", default 10, variable
    // "m_rounds" and min 1.
    Json descriptor = { { "name", name } };
    if (!defaultValue.is_null())
        descriptor["default"] = defaultValue;
    if (hasVariable())
        descriptor["variable"] = variable;
    if (!variableExtra.empty())
        descriptor["variableExtra"] = variableExtra;
    if (min != 0)
        descriptor["min"] = min;
    if (kind == EditorRowKind::OnOff)
        descriptor["OnOff"] = "true";
    if (kind == EditorRowKind::Threshold)
        descriptor["ShortHand"] = shortHand ? "true" : "false";
    if (kind == EditorRowKind::Header)
        descriptor["header"] = "true";
    if (kind == EditorRowKind::Category)
        descriptor["category"] = "true";
    return descriptor;
}

std::vector<ScoringEditorRow> buildEditorRows(const Json& rules)
{
    // Without the pairs object there is no list at all, whereas other missing keys only give rows
    // with a null default or no rows.
    if (!rules.is_object() || !rules.contains("m_ShortPairs") || !rules.at("m_ShortPairs").is_object())
        return {};
    std::vector<ScoringEditorRow> rows {
        keyed(rules, "Win", "m_win", EditorRowKind::Number),
        keyed(rules, "Scoop", "m_scoop", EditorRowKind::Number),
        keyed(rules, "Rounds", "m_rounds", EditorRowKind::Number, 1),
        keyed(rules, "Joker", "m_jokers", EditorRowKind::OnOff),
        keyed(rules, "Pineapple", "m_pineapple", EditorRowKind::OnOff),
        label("Fantasy Land", EditorRowKind::Header),
        keyed(rules, "Fantasy Land", "m_fantasyLand", EditorRowKind::OnOff),
        keyed(rules, "Opponent Can See Hand", "m_fantasyLandVisible", EditorRowKind::OnOff),
        threshold(rules, "To Enter", "m_fantasyHand", true),
        threshold(rules, "To Stay Top Hand", "m_fantasyStayShort", true),
        threshold(rules, "Or Middle Hand", "m_fantasyStayMiddle", false),
        threshold(rules, "Or Bottom Hand", "m_fantasyStayLong", false),
        keyed(rules, "Punishment - Multiply By", "m_fantasyLandLose", EditorRowKind::Number, 1),
    };
    addTopRows(rows, rules);
    addKeyedRows(rows, rules, "Middle Hand", std::begin(MIDDLE_ROWS), std::end(MIDDLE_ROWS));
    addKeyedRows(rows, rules, "Bottom Hand", std::begin(BOTTOM_ROWS), std::end(BOTTOM_ROWS));
    return rows;
}

Json currentValue(const std::vector<ScoringEditorRow>& rows, const ChosenValues& chosen, size_t index)
{
    // A choice wins even when it equals the default; a position past the end without a choice
    // gives null.
    auto found = chosen.find(index);
    if (found != chosen.end())
        return found->second;
    return index < rows.size() ? rows[index].defaultValue : Json();
}

bool isYes(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // 1 and 1.0 are on; 2 is off, and so is the text "1".
    if (value.is_number())
        return value.get<double>() == 1;
    return value.is_string() && value.get<std::string>() == "true";
}

std::string numberText(const Json& value)
{
    // Integers are printed directly, so large ones lose no digits on the way through a double.
    if (value.is_number_integer())
        return value.dump();
    if (value.is_number_float()) {
        return shortestNumber(value.get<double>());
    }
    if (value.is_string())
        return value.get<std::string>();
    return "0";
}

int stepperStart(const Json& value)
{
    double number = 0;
    if (value.is_number())
        number = value.get<double>();
    else if (value.is_string())
        number = std::strtod(value.get<std::string>().c_str(), nullptr);
    // strtod gives 0 for text that is no number, but it also accepts "inf" and "nan", which are
    // turned into 0 here.
    if (!std::isfinite(number))
        return 0;
    // Clamping first keeps the value within the range of int, as converting a larger double is
    // undefined. 2.5 rounds away from zero to 3, and 1e12 becomes 1000000000.
    return static_cast<int>(std::clamp(std::round(number), -1e9, 1e9));
}

std::optional<int> thresholdPosition(const std::vector<HandThreshold>& list, const Json& hand)
{
    if (!hand.is_string())
        return std::nullopt;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].hand == hand.get<std::string>())
            return static_cast<int>(i + 1);
    return std::nullopt;
}

Json editedRules(const std::vector<ScoringEditorRow>& rows, const ChosenValues& chosen)
{
    // The record starts empty, so a key of the original rules that has no row is not carried over.
    Json record = Json::object();
    Json pairs = Json::object();
    Json trips = Json::object();
    for (size_t i = 0; i < rows.size(); ++i) {
        const ScoringEditorRow& row = rows[i];
        Json value = currentValue(rows, chosen, i);
        // Headings have nothing to store, and a value the set lacked and the player left alone
        // stays absent instead of becoming null.
        if (!row.hasVariable() || value.is_null())
            continue;
        // Switch texts become real booleans, while a switch held as 0 or 1 stays a number.
        if (value.is_string() && (value == "true" || value == "false"))
            value = value == "true";
        // Rank rows go back into their objects: the row "QQ" with value 7 becomes the entry "Q": 7
        // under m_ShortPairs.
        if (row.variable == "m_ShortPairs")
            pairs[row.variableExtra] = value;
        else if (row.variable == "m_ShortTrips2")
            trips[row.variableExtra] = value;
        else
            record[row.variable] = value;
    }
    // Both objects are written even when empty; buildEditorRows needs m_ShortPairs to accept the
    // saved record again.
    record["m_ShortPairs"] = pairs;
    record["m_ShortTrips2"] = trips;
    record["m_default"] = 0;
    return record;
}

}
