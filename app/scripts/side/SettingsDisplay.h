#pragma once
// The settings screen: the four-colour deck and the table refresh, stored the moment they change, and
// the way to the game-history page.

#include "app/scripts/shell/Screen.h"
#include "app/scripts/shell/SettingsManager.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class DisplayObject;
}

namespace app {

inline constexpr const char* SETTINGS_DISPLAY_SCENE = "scripts.SettingsDisplay";
inline constexpr const char* FOUR_COLOR_DECK_LABEL = "Four Color Deck";
inline constexpr const char* REFRESH_GAME_SCREEN_LABEL = "Refresh Game Screen";

class SettingsDisplay final : public Screen {
public:
    explicit SettingsDisplay(AppContext& context);

    void enter(platform::SceneEvent& event) override;

    void drawScreen(const std::shared_ptr<platform::Group>& view);
    void displayControls(const std::shared_ptr<platform::Group>& view);
    // Each stores the preference at once and says whether the file took it.
    bool onFourColorDeckPress(bool on);
    bool onOffGameRefreshPress(bool on);
    void goToHistoryDownload();
    void onBack();
    void cleanUp();

private:
    std::optional<SettingsManager> m_settings;
};

}
