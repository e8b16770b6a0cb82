#pragma once
// One conversation with one partner: every message the game server holds for the two, and a box to
// write the next one.

#include "app/scripts/shell/Screen.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
class ScrollView;
class TextBox;
struct HttpReply;
}

namespace app {

inline constexpr const char* CHAT_WINDOW_SCENE = "scripts.ChatWindow";

// The box a message is drawn in; 0 by 0 means one line at its natural size.
struct ChatBox {
    double width { 0 };
    double height { 0 };
    bool operator==(const ChatBox&) const = default;
};

// From the width and height of the message drawn as one line, on a content area `contentWidth` wide.
ChatBox chatBoxFor(double lineWidth, double lineHeight, double contentWidth);
// "03/07/2021 9:05 AM GMT" for "2021-03-07 09:05:33"; a time the line cannot be made of comes back as sent.
std::string chatTimeLine(const std::string& dateSent);

class ChatWindow final : public Screen {
public:
    explicit ChatWindow(AppContext& context);

    void enter(platform::SceneEvent& event) override;

    void drawScreen();
    void getChat();
    void drawChatScreen(const nlohmann::json& chat);
    void drawPastChats(const nlohmann::json& chat);
    ChatBox calculateChatHeightAndWidth(const std::string& message);
    void sendChat();
    std::string generateUniqueID();
    void calculateMeasurements();
    void initialize();
    void onBack();
    void cleanup();

private:
    void takeParams(const nlohmann::json& params);
    void onReply(const platform::HttpReply& reply);
    void onSent(const platform::HttpReply& reply);
    // Opens a drawing with the title bar, its Back button and the background; null once the screen is left.
    std::shared_ptr<platform::Group> drawFrame();
    void drawWayBack();
    void drawComposeArea(const std::shared_ptr<platform::Group>& view);
    void drawMessage(const nlohmann::json& message, double& y);
    std::string messageFont() const;

    // These survive from one visit to the next.
    std::string m_chatPlayerID;
    std::optional<std::string> m_chatAlias;
    std::optional<std::string> m_back;
    nlohmann::json m_gameID;
    nlohmann::json m_roundID;

    std::shared_ptr<platform::Group> m_composeArea;
    std::shared_ptr<platform::TextBox> m_textBox;
    // A message is on its way: Send waits for its reply (or its last failure), so one press sends one message.
    bool m_sending { false };
    std::shared_ptr<platform::ScrollView> m_conversation;
};

}
