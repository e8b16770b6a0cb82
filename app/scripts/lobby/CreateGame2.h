#pragma once
// The rules viewer and editor: one rules record as labelled rows; an editable set gets the check button,
// which turns the rows into steppers and switches and then hands the edited record to the Save screen.

#include "app/scripts/lobby/ScoringEditorRow.h"
#include "app/scripts/shell/Screen.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
class ListView;
class Text;
struct RowRenderEvent;
}

namespace app {

inline constexpr const char* CREATE_GAME2_SCENE = "scripts.CreateGame2";
// The name under which a new set is edited; a set of this name opens straight in edit mode.
inline constexpr const char* CUSTOM_SET_NAME = "Custom";

class CreateGame2 final : public Screen {
public:
    explicit CreateGame2(AppContext& context);

    void enter(platform::SceneEvent& event) override;

    void drawScreen(const std::shared_ptr<platform::Group>& view);
    void initialize(const nlohmann::json& params);
    void cleanUp();

    bool isEditing() const { return m_edit; }

private:
    void drawList(const std::shared_ptr<platform::Group>& view);
    void drawRefusal(const std::shared_ptr<platform::Group>& view);
    void drawRow(const platform::RowRenderEvent& event);
    void drawLabel(const platform::RowRenderEvent& event, const ScoringEditorRow& row);
    void drawViewValue(const platform::RowRenderEvent& event, const ScoringEditorRow& row);
    void drawNumberStepper(const platform::RowRenderEvent& event, const ScoringEditorRow& row);
    void drawSwitch(const platform::RowRenderEvent& event, const ScoringEditorRow& row);
    void drawThresholdStepper(const platform::RowRenderEvent& event, const ScoringEditorRow& row);
    std::shared_ptr<platform::Text> drawValueText(
        const std::shared_ptr<platform::Group>& rowView, const std::string& text, double right, double centerY);
    void onCheck();
    void onBack();
    void redraw();
    void save();
    void leave();

    std::string m_data;
    std::string m_name;
    bool m_editable { false };
    std::string m_back;
    // Handed back on Back exactly as received; null when absent.
    nlohmann::json m_gameID;
    nlohmann::json m_roundID;
    nlohmann::json m_opponent;
    bool m_edit { false };
    ChosenValues m_values;
    std::vector<ScoringEditorRow> m_rows;
    std::shared_ptr<platform::ListView> m_list;
};

}
