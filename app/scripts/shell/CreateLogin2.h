#pragma once
// The confirmation of the account creation: what was chosen, "Create Account", and the server's answer.

#include "app/scripts/shell/AccountForm.h"
#include "app/scripts/shell/Screen.h"
#include "app/scripts/shell/Urlencode.h"

#include <memory>
#include <vector>

namespace platform {
class DisplayObject;
class Group;
struct HttpReply;
}

namespace app {

inline constexpr const char* CREATE_LOGIN2_SCENE = "scripts.CreateLogin2";
inline constexpr const char* HELP_TOUR_SCENE = "scripts.Help";
inline constexpr const char* ACCOUNT_FAILED_TEXT = "There has been an error in creating your account.  Try again.";
inline constexpr const char* ACCOUNT_MAILED_TEXT
    = "An email has been sent to your account.  Open the email and follow the link to finish creating your account.";

class Avatar;

class CreateLogin2 final : public Screen {
public:
    explicit CreateLogin2(AppContext& context);
    ~CreateLogin2() override;

    void enter(platform::SceneEvent& event) override;
    void exit(platform::SceneEvent& event) override;

    void initialize(const nlohmann::json& params);
    void drawScreen(const std::shared_ptr<platform::Group>& view);
    void calculateMeasurements();
    void onCreateLogin();
    void drawMessage(const std::string& replyText);
    void goToLogin();
    void onBack();
    void cleanup();

    // The answer's text for a reply body: the refusal's message, the failure text or the mailed text.
    static std::string answerText(const std::string& replyText);

private:
    void drawColumn(const std::shared_ptr<platform::Group>& view);
    FormBody requestBody() const;

    AccountForm m_values;
    std::unique_ptr<Avatar> m_avatarImages;
    std::shared_ptr<platform::Group> m_column;
    // A later reply replaces the answer shown.
    std::shared_ptr<platform::Group> m_answer;
};

}
