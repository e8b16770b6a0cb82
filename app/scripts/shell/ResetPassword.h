/*
 * Declares a scene whose single drawing shows first a form and then the server's answer. The
 * form's pieces and the answer group are kept apart, so that the form can be removed by itself
 * when a reply arrives and an answer can be exchanged without touching anything else.
 */
#pragma once
// "Forgot Password": asks the game server to mail a new password to an address.

#include "app/scripts/shell/Screen.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
class Group;
class TextField;
struct HttpReply;
}

namespace app {

inline constexpr const char* RESET_PASSWORD_SCENE = "scripts.ResetPassword";
inline constexpr const char* RESET_PROMPT_TEXT = "Enter your email address:";
inline constexpr const char* RESET_SENT_TEXT = "A new password has been sent to your email.";
inline constexpr const char* RESET_FAILED_TEXT = "The new password could not be sent.  Please try again.";

class ResetPassword final : public Screen {
public:
    explicit ResetPassword(AppContext& context);

    void enter(platform::SceneEvent& event) override;
    void exit(platform::SceneEvent& event) override;

    void drawScreen(const std::shared_ptr<platform::Group>& view);
    void drawControls();
    void onResetPassword();
    void displayMessage(const std::string& replyText);
    void onOK();
    void onBack();
    void cleanup();

private:
    void removeControls();

    // The form's pieces, `m_field` among them; removeControls takes them off the screen and
    // empties both members together.
    std::vector<std::shared_ptr<platform::DisplayObject>> m_controls;
    std::shared_ptr<platform::TextField> m_field;
    // A later reply replaces the answer shown.
    std::shared_ptr<platform::Group> m_answer;
};

}
