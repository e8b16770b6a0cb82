/*
 * Declares a screen that keeps its input in live text fields and can hand the values out as an
 * AccountForm. The draw helpers build the form from top to bottom and share one running vertical
 * position.
 */
#pragma once
// The account form: e-mail address, alias, the password twice and the location, validated on "Next".
// The form and its marks outlive every visit.

#include "app/scripts/shell/AccountForm.h"
#include "app/scripts/shell/Screen.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
class Group;
class TextField;
}

namespace app {

inline constexpr const char* CREATE_LOGIN_SCENE = "scripts.CreateLogin";
inline constexpr const char* EMAIL_HINT = "Enter a valid email that you can verify.";
inline constexpr const char* ALIAS_HINT = "User name to be viewed by your opponenets";
inline constexpr const char* INVALID_EMAIL_TEXT = "You have entered an invalid email address.";
inline constexpr const char* PASSWORD_MISMATCH_TEXT = "The password doesn't match.";

class CreateLogin final : public Screen {
public:
    explicit CreateLogin(AppContext& context);

    void enter(platform::SceneEvent& event) override;
    void exit(platform::SceneEvent& event) override;

    void initialize(const nlohmann::json& params);
    void drawScreen(const std::shared_ptr<platform::Group>& view);
    bool validateForm();
    bool missingRequired(const std::string& label) const;
    void submitLogin();
    void onBack();
    void cleanup();

    const std::optional<AccountForm>& values() const { return m_values; }

private:
    // `top` comes in by reference, so this and drawNote() can move it down for the row that
    // follows; drawNextButton() gets a copy and cannot.
    void drawEntry(const std::string& label, double& top);
    void drawNote(const std::string& text, platform::Colour colour, double& top);
    void drawNextButton(double top);
    std::string fieldText(const std::string& label) const;

    // Unset is different from a form with empty fields, so callers of values() must test it before
    // use.
    std::optional<AccountForm> m_values;
    bool m_emailError { false };
    bool m_passwordError { false };
    // A map holds one field per key, so two fields need different keys.
    std::map<std::string, std::shared_ptr<platform::TextField>> m_displayObjects;
};

}
