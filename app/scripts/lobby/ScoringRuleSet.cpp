/*
 * Builds the list of rule sets: the built-in ones, which are not editable, followed by the
 * editable ones found among the player's settings.
 */
#include "app/scripts/lobby/ScoringRuleSet.h"

#include "records/ScoringRules.h"

namespace app {

nlohmann::json ScoringRuleSet::toJson() const
{
    return { { "name", name }, { "data", data }, { "editable", editable } };
}

std::string ScoringRuleSet::text() const
{
    // Replacing invalid UTF-8 keeps dump from throwing when a name or rules text holds bad bytes.
    return toJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<ScoringRuleSet> listRuleSets(const nlohmann::json& settings)
{
    std::vector<ScoringRuleSet> sets;
    for (const auto& builtin : ScoringRules::builtinSets())
        sets.push_back({ builtin.name, builtin.data, false });
    // Without a settings object the built-in sets stand alone.
    if (!settings.is_object())
        return sets;
    const std::string prefix = SAVED_RULES_PREFIX;
    for (const auto& [key, value] : settings.items()) {
        size_t at = key.find(prefix);
        if (at == std::string::npos)
            continue;
        // The text is examined only where it is used; a stored non-text is listed as its JSON text.
        std::string data = value.is_string() ? value.get<std::string>() : value.dump();
        // The key "scoring_House" is listed as House.
        sets.push_back({ key.substr(at + prefix.size()), std::move(data), true });
    }
    return sets;
}

}
