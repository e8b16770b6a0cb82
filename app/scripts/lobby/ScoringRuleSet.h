#pragma once
// One row of the rules list: a set's name, its rules text and whether the player may edit it.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace app {

inline constexpr const char* SAVED_RULES_PREFIX = "scoring_";

struct ScoringRuleSet {
    std::string name;
    std::string data;
    bool editable { false };

    nlohmann::json toJson() const;
    std::string text() const;
};

// The five built-in sets in their fixed order, then every set saved in the per-player settings object.
std::vector<ScoringRuleSet> listRuleSets(const nlohmann::json& settings);

}
