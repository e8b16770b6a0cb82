#pragma once
// The chat partners list: every partner the game server names, with the messages not read yet.

#include "app/scripts/shell/Avatar.h"
#include "app/scripts/shell/Screen.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
class ListView;
struct RowRenderEvent;
struct RowTouchEvent;
}

namespace app {

inline constexpr const char* CHAT_LIST_SCENE = "scripts.ChatList";

class ChatList final : public Screen {
public:
    explicit ChatList(AppContext& context);

    void enter(platform::SceneEvent& event) override;

    void drawScreen(const std::shared_ptr<platform::Group>& view);
    void getData();
    void createList(const std::string& replyText);
    void onRowRender(const platform::RowRenderEvent& event);
    void onRowTouch(const platform::RowTouchEvent& event);
    void onBack();
    void calculateMeasurements();
    void initialize();
    void toFront();
    void cleanup();

private:
    std::string m_back;
    // The list reports a tap with its release; the conversation opens once.
    bool m_opening { false };
    std::optional<Avatar> m_avatarImages;
    std::shared_ptr<platform::ListView> m_list;
};

}
