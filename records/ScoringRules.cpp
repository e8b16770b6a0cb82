/*
 * Wraps a decoded scoring-rules object with forgiving lookups, and offers the built-in rule sets
 * and the lists of hand thresholds. The built-in sets are parsed from embedded text on first use
 * and then shared by the lookups by position and by name. A missing rule reads as null, which the
 * switch and number readers turn into off or no value.
 */
#include "records/ScoringRules.h"

#include "BuiltinScoringRulesText.h"
#include "records/JsonText.h"

namespace app {

using records::decodeJsonObject;
using records::wholeNumber;

namespace {

constexpr size_t BUILTIN_COUNT = 5;

// An entry is taken whole or not at all: all four fields must be texts, and the data must itself
// decode to a JSON object.
std::optional<BuiltinScoringRules> readBuiltinEntry(const nlohmann::json& entry)
{
    if (!entry.is_object())
        return std::nullopt;
    BuiltinScoringRules rules;
    // Pairs each JSON key with the member it fills, so a further text field needs just one more
    // pair here.
    const std::pair<const char*, std::string*> fields[] = { { "name", &rules.name },
        { "nameField", &rules.nameField }, { "dataField", &rules.dataField }, { "data", &rules.data } };
    for (auto [key, target] : fields) {
        auto found = entry.find(key);
        if (found == entry.end() || !found->is_string())
            return std::nullopt;
        *target = found->get<std::string>();
    }
    // The decoded object is used as a check and then dropped; the set keeps its data as text.
    if (!decodeJsonObject(rules.data))
        return std::nullopt;
    return rules;
}

std::vector<BuiltinScoringRules> loadBuiltinSets()
{
    return ScoringRules::readBuiltinSets(BUILTIN_SCORING_RULES_TEXT);
}

}

const std::vector<HandThreshold>& handListForShortHand()
{
    // Each row pairs a description with a sample hand. The hand's text doubles as the lookup key
    // in thresholdDescription(), so changing a card or its order changes the key.
    static const std::vector<HandThreshold> list {
        { "2's or better", "2D|2H|3D" },
        { "3's or better", "3D|3H|2D" },
        { "4's or better", "4D|4H|2D" },
        { "5's or better", "5D|5H|2D" },
        { "6's or better", "6D|6H|2D" },
        { "7's or better", "7D|7H|2D" },
        { "8's or better", "8D|8H|2D" },
        { "9's or better", "9D|9H|2D" },
        { "10's or better", "10D|10H|2D" },
        { "J's or better", "JD|JH|2D" },
        { "Q's or better", "QD|QS|2C" },
        { "K's or better", "KD|KH|2D" },
        { "A's or better", "AD|AH|2D" },
        { "3 of a kind", "2D|2H|2C" },
    };
    return list;
}

const std::vector<HandThreshold>& handListForLongHand()
{
    static const std::vector<HandThreshold> list {
        { "3 of a kind or better", "2D|2C|2S|3D|4H" },
        { "Straight or better", "AH|2D|3S|4C|5H" },
        { "Flush or better", "2H|3H|4H|5H|7H" },
        { "Full House or better", "2D|2H|2C|3S|3H" },
        { "4 of a Kind or better", "2D|2H|2C|2S|3D" },
        { "Straight Flush or better", "AH|2H|3H|4H|5H" },
        { "Royal Flush", "AH|KH|QH|JH|10H" },
    };
    return list;
}

// Compares the hand text exactly: "2D|2H|3D" is found in the short list, but the same cards as
// "2H|2D|3D" give an empty description.
std::string thresholdDescription(const std::vector<HandThreshold>& list, const std::string& hand)
{
    for (const auto& threshold : list) {
        if (threshold.hand == hand)
            return threshold.description;
    }
    return "";
}

// Anything but an object becomes an empty one, so m_object is an object from the start and value()
// can search it without a type check.
ScoringRules::ScoringRules(nlohmann::json object)
    : m_object(object.is_object() ? std::move(object) : nlohmann::json::object())
{
}

ScoringRules ScoringRules::fromText(const std::string& text)
{
    // Text that does not decode gives empty rules, under which each switch is off and rounds() is
    // empty.
    return ScoringRules(decodeJsonObject(text).value_or(nlohmann::json::object()));
}

bool ScoringRules::isSwitchOn(const nlohmann::json& value)
{
    return records::isSwitchOn(value);
}

bool ScoringRules::isOn(const std::string& key) const
{
    return isSwitchOn(value(key));
}

std::optional<long long> ScoringRules::rounds() const
{
    return wholeNumber(value("m_rounds"));
}

const nlohmann::json& ScoringRules::value(const std::string& key) const
{
    // A static null gives missing keys something lasting to refer to. A reference to a found value
    // points into this object and must not outlive it.
    static const nlohmann::json absent;
    auto found = m_object.find(key);
    return found == m_object.end() ? absent : *found;
}

std::string ScoringRules::text() const
{
    return records::dumpJson(m_object);
}

const std::vector<BuiltinScoringRules>& ScoringRules::builtinSets()
{
    // Built once, on the first call, and the initialization is thread-safe by the language's
    // rules. References to the sets stay valid until the program's static objects are destroyed.
    static const std::vector<BuiltinScoringRules> sets = loadBuiltinSets();
    return sets;
}

const BuiltinScoringRules& ScoringRules::builtinSet(BuiltinSet which)
{
    static const BuiltinScoringRules missing;
    const auto& sets = builtinSets();
    // The enum's value is the position in the list. If the sets failed to load, the list is empty
    // and each request gets the blank entry.
    auto index = static_cast<size_t>(which);
    return index < sets.size() ? sets[index] : missing;
}

bool ScoringRules::isBuiltinName(const std::string& name)
{
    for (const auto& rules : builtinSets()) {
        if (rules.name == name)
            return true;
    }
    return false;
}

std::vector<BuiltinScoringRules> ScoringRules::readBuiltinSets(const std::string& fileText)
{
    auto entries = nlohmann::json::parse(fileText, nullptr, false);
    // A failed parse is not an array, so it also ends here, as does a list with more or fewer than
    // 5 entries.
    if (!entries.is_array() || entries.size() != BUILTIN_COUNT)
        return {};
    std::vector<BuiltinScoringRules> sets;
    for (const auto& entry : entries) {
        auto rules = readBuiltinEntry(entry);
        // One bad entry rejects the whole list. Skipping it would shift the later sets, and
        // builtinSet() would return the wrong one for its position.
        if (!rules)
            return {};
        sets.push_back(*rules);
    }
    return sets;
}

}
