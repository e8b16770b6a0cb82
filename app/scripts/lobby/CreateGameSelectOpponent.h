#pragma once
// The first step of a new game: a list of players to invite (past opponents, players to browse, or
// players found by a typed text), headed by the random opponent.

#include "app/scripts/lobby/OpponentRecord.h"
#include "app/scripts/shell/Screen.h"
#include "app/scripts/shell/Urlencode.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
class ImageButton;
class ListView;
class TextField;
struct RowRenderEvent;
struct RowTouchEvent;
}

namespace app {

class Avatar;

inline constexpr const char* CREATE_GAME_SELECT_OPPONENT_SCENE = "scripts.CreateGameSelectOpponent";

class CreateGameSelectOpponent final : public Screen {
public:
    explicit CreateGameSelectOpponent(AppContext& context);
    ~CreateGameSelectOpponent() override;

    void enter(platform::SceneEvent& event) override;
    void exit(platform::SceneEvent& event) override;

    void drawScreen();
    void initialize();
    void calculateMeasurements();
    void cleanUp();

private:
    std::string me() const;
    void send(const std::string& script, FormBody body, std::function<void(const std::string&)> onReply);

    void drawBottomButtons();
    void bottomButtonsToFront();
    void requestPastOpponents();
    void browse();
    void showSearchField();
    void drawSearchField();
    void search();
    // Shows the server's reason when the reply refuses; true when it did.
    bool sayRefusal(const std::string& reply);
    void removeList();
    void hideSearchField();
    void buildList(const std::string& body);
    void drawRow(const platform::RowRenderEvent& event);
    void drawRecordColumn(const std::shared_ptr<platform::Group>& row, const OpponentRecord& opponent,
        double right, double height);
    void onRowTouch(const platform::RowTouchEvent& event);
    void goBack();
    void track(const std::string& text);
    double measure(const char* name) const;

    std::vector<std::shared_ptr<platform::ImageButton>> m_bottomButtons;
    std::vector<OpponentRecord> m_opponents;
    std::unique_ptr<Avatar> m_avatars;
    std::shared_ptr<platform::ListView> m_listView;
    std::shared_ptr<platform::TextField> m_searchField;
    std::shared_ptr<platform::ImageButton> m_searchButton;
};

}
