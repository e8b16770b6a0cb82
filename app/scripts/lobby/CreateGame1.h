#pragma once
// The rules list: the five built-in sets and the player's saved sets; a row chooses its set for the new
// game, its eye button opens the viewer, the add button starts a custom set in the editor.

#include "app/scripts/lobby/ScoringRuleSet.h"
#include "app/scripts/shell/Screen.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace platform {
class DisplayObject;
class ListView;
struct RowRenderEvent;
struct RowTouchEvent;
}

namespace app {

inline constexpr const char* CREATE_GAME1_SCENE = "scripts.CreateGame1";

class CreateGame1 final : public Screen {
public:
    explicit CreateGame1(AppContext& context);

    void enter(platform::SceneEvent& event) override;

    void drawScreen(const std::shared_ptr<platform::Group>& view);
    void initialize(const nlohmann::json& params);
    void cleanUp();

private:
    void drawList(const std::shared_ptr<platform::Group>& view);
    void drawRow(const platform::RowRenderEvent& event);
    void onRowTouch(const platform::RowTouchEvent& event);
    void chooseSet(size_t index);
    void viewSet(size_t index);
    void addCustomSet();
    void goBack();
    nlohmann::json withOpponent(nlohmann::json params) const;

    // Null when the caller sent none; handed on exactly as received.
    nlohmann::json m_opponent;
    std::vector<ScoringRuleSet> m_sets;
    std::shared_ptr<platform::ListView> m_list;
};

}
