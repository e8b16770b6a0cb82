#pragma once
// "Reset Password": after a login with a mailed password the player chooses a password of their own.

#include "app/scripts/shell/Screen.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
class Group;
class Text;
class TextField;
struct HttpReply;
}

namespace app {

inline constexpr const char* CHANGE_PASSWORD_SCENE = "scripts.ChangePassword";
inline constexpr const char* CHANGE_MISMATCH_TEXT
    = "Your password fields do not match.\nMake sure you retype your password correctly.";
inline constexpr const char* CHANGE_FAILED_TEXT = "Your password could not be changed.  Please try again.";

class ChangePassword final : public Screen {
public:
    explicit ChangePassword(AppContext& context);

    void enter(platform::SceneEvent& event) override;
    void exit(platform::SceneEvent& event) override;

    void drawScreen(const std::shared_ptr<platform::Group>& view);
    void calculateMeasurements();
    void handleSubmit();
    void onSubmit(const platform::HttpReply& reply);
    void displayError(const std::string& text);
    void onBack();
    void cleanup();

    // A change counts as accepted when `result` is present and not the boolean false.
    static bool isAccepted(const nlohmann::json& reply);

private:
    void drawFields(const std::shared_ptr<platform::Group>& view);
    std::string fieldText(const std::string& key) const;

    std::map<std::string, std::shared_ptr<platform::TextField>> m_displayObjects;
    std::shared_ptr<platform::Text> m_error;
    platform::Point m_messagePlace;
    double m_messageTopLimit { 0 }; // the message keeps below "Submit"
};

}
