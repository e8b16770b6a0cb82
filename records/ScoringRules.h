#pragma once
// The rules of one game as the app reads them (leniently: a text that is no object reads as rules without any
// key), the fantasy-land threshold lists and the five built-in sets. The server's scoring reads the same
// JSON strictly, beside its hand evaluator (server/game/ScoringRules.h).

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace app {

struct HandThreshold {
    std::string description;
    std::string hand;
};

// Ascending strength; each hand is the lowest that meets its description.
const std::vector<HandThreshold>& handListForShortHand();
const std::vector<HandThreshold>& handListForLongHand();
// The description of the entry whose hand is exactly this text, or "" when none is.
std::string thresholdDescription(const std::vector<HandThreshold>& list, const std::string& hand);

struct BuiltinScoringRules {
    std::string name;
    std::string nameField;
    std::string dataField;
    std::string data;
};

enum class BuiltinSet {
    DEFAULT = 0,
    FANTASY_LAND = 1,
    WILD_JOKER = 2,
    PINEAPPLE = 3,
    WILD_PINEAPPLE = 4,
};

class ScoringRules {
public:
    ScoringRules() = default;
    explicit ScoringRules(nlohmann::json object);
    // A text that is not a JSON object reads as rules without any key.
    static ScoringRules fromText(const std::string& text);

    // A rules switch is on only for true or 1.
    static bool isSwitchOn(const nlohmann::json& value);
    bool isOn(const std::string& key) const;
    bool isPineapple() const { return isOn("m_pineapple"); }
    bool hasJokers() const { return isOn("m_jokers"); }
    bool hasFantasyLand() const { return isOn("m_fantasyLand"); }
    std::optional<long long> rounds() const;
    // The value under a key, null when the key is absent.
    const nlohmann::json& value(const std::string& key) const;
    const nlohmann::json& object() const { return m_object; }
    std::string text() const;

    // The five sets in list order, read from the data file; empty when that file is missing or malformed.
    static const std::vector<BuiltinScoringRules>& builtinSets();
    static const BuiltinScoringRules& builtinSet(BuiltinSet which);
    static bool isBuiltinName(const std::string& name);
    // Parses the data file's text: five entries, each with a name, its two field names and a rules text.
    static std::vector<BuiltinScoringRules> readBuiltinSets(const std::string& fileText);

private:
    nlohmann::json m_object { nlohmann::json::object() };
};

}
