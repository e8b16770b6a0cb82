#pragma once
// The leaderboard options: which board to look at, and for the weekly boards the two filters.

#include "app/scripts/shell/Screen.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
class Switch;
}

namespace app {

inline constexpr const char* LEADERBOARD_CHOICE_SCENE = "scripts.LeaderBoardChoice";

inline constexpr const char* OPPONENT_BOARD = "opponent";
inline constexpr const char* LIFETIME_BOARD = "lifetime";
inline constexpr const char* THIS_WEEK_ROUND_BOARD = "this_week_round";
inline constexpr const char* THIS_WEEK_WIN_BOARD = "this_week_win";
inline constexpr const char* LAST_WEEK_ROUND_BOARD = "last_week_round";
inline constexpr const char* LAST_WEEK_WIN_BOARD = "last_week_win";

// The names the switches carry, so that a test can reach each one apart from its label.
std::string switchName(const std::string& label);

class LeaderBoardChoice final : public Screen {
public:
    explicit LeaderBoardChoice(AppContext& context);

    void enter(platform::SceneEvent& event) override;

    void drawScreen(const std::shared_ptr<platform::Group>& view);
    void layoutControls(const std::shared_ptr<platform::Group>& view);
    void onSelectLeaderboard();
    void onBack();
    void initialize();
    void cleanUp();

private:
    double rowGap(double height) const;
    std::shared_ptr<platform::Switch> addSwitch(const std::shared_ptr<platform::Group>& view,
        const std::shared_ptr<platform::Group>& radioGroup, const std::string& label, double left, double line, bool on);
    bool isOn(const std::string& label) const;

    std::string m_leaderBoardType { THIS_WEEK_ROUND_BOARD };
    nlohmann::json m_pineapple { true };
    nlohmann::json m_jokers { true };
    std::map<std::string, std::shared_ptr<platform::Switch>> m_controls;
};

}
