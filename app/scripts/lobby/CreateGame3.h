#pragma once
// The last step of a new game: the chosen rules and opponent, and "Create Game", which asks the game
// server for the game under an id the app makes.

#include "app/scripts/shell/Screen.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
}

namespace app {

inline constexpr const char* CREATE_GAME3_SCENE = "scripts.CreateGame3";

class CreateGame3 final : public Screen {
public:
    explicit CreateGame3(AppContext& context);

    void enter(platform::SceneEvent& event) override;
    void exit(platform::SceneEvent& event) override;

    void drawScreen();
    void initialize();
    void calculateMeasurements();
    void cleanUp();

    // The current Unix second followed by the creator's id.
    static std::string makeGameID(int64_t unixSeconds, const std::string& playerID);

private:
    void createGame();
    void onGameCreated(const std::string& body);
    void goBack();
    std::shared_ptr<platform::DisplayObject> drawText(const std::string& text, double size, double top, double room = 0);

    std::string m_scoring;
    std::string m_opponent;
};

}
