#pragma once

#include "server/game/Evaluator.h"
#include "server/game/Expected.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace server::game {

enum class FantasyThreshold { ENTER, STAY_TOP, STAY_MIDDLE, STAY_BOTTOM };

// The rules of one game, read from its `ScoringRules` JSON text. A missing number counts 0, a switch
// is on for true or 1, thresholds are example hands ("QD|QS|2C").
class ScoringRules {
public:
    static Expected<ScoringRules> read(std::string_view text);
    // Why a rules text cannot start a game (not an object, a number outside 0..100, `m_rounds` outside
    // 1..100), or nothing when it can.
    static std::optional<std::string> refusal(std::string_view text);

    bool jokers() const { return isOn("m_jokers"); }
    bool pineapple() const { return isOn("m_pineapple"); }
    bool fantasyLand() const { return isOn("m_fantasyLand"); }
    bool fantasyLandVisible() const { return isOn("m_fantasyLandVisible"); }
    // Absent means on.
    bool royaltiesOnLosingHand() const;
    int win() const { return number("m_win"); }
    int scoop() const { return number("m_scoop"); }
    // At least 1.
    int rounds() const;
    // Absent means 1: a missing multiplier leaves the totals as they are.
    int fantasyLandLose() const;

    bool isOn(std::string_view key) const;
    int number(std::string_view key) const;

    int topRoyalty(const HandValue& top) const;
    int middleRoyalty(const HandValue& middle) const;
    int bottomRoyalty(const HandValue& bottom) const;

    // The example hand's value, or nothing when the key is absent or holds no hand of the row's size.
    std::optional<HandValue> threshold(FantasyThreshold which) const;

    const nlohmann::json& json() const { return m_rules; }

private:
    explicit ScoringRules(nlohmann::json rules)
        : m_rules(std::move(rules))
    {
    }
    int byRank(std::string_view table, int rank) const;

    nlohmann::json m_rules;
};

}
