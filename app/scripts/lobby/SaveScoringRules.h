/*
 * Declares the screen that holds a rules text, its name and an opponent from entry until OK or
 * Back passes on what the next scene needs.
 */
#pragma once
// The Save screen: names an edited rules set and stores it in the player's settings.

#include "app/scripts/shell/Screen.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
class TextField;
}

namespace app {

inline constexpr const char* SAVE_SCORING_RULES_SCENE = "scripts.SaveScoringRules";
inline constexpr const char* SAVE_FAILED_TEXT = "The scoring rules could not be saved.  Please try again.";

class SaveScoringRules final : public Screen {
public:
    explicit SaveScoringRules(AppContext& context);

    void enter(platform::SceneEvent& event) override;
    void exit(platform::SceneEvent& event) override;

    void drawScreen(const std::shared_ptr<platform::Group>& view);
    void initialize(const nlohmann::json& params);
    void calculateMeasurements();
    void cleanup();

private:
    void drawLabel(const std::shared_ptr<platform::Group>& view);
    void drawField(const std::shared_ptr<platform::Group>& view);
    void drawOkButton(const std::shared_ptr<platform::Group>& view);
    void onOk();
    void onBack();

    // The rules as text, stored as received without being parsed here.
    std::string m_scoring;
    // The name the screen was entered with; typing changes the field, not this.
    std::string m_name;
    // Null when the scene was entered without an opponent.
    nlohmann::json m_opponent;
    // Set by drawField and released by cleanup.
    std::shared_ptr<platform::TextField> m_field;
};

}
