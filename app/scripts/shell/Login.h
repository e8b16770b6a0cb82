/*
 * Declares a screen whose drawing methods and reply handlers work through a few shared control
 * pointers. Drawing fills them, the login handlers read them and cleanup empties them, so a
 * handler that may run outside a drawn screen has to expect null. Who is logged in is not held
 * here; that lives behind the application context.
 */
#pragma once
// The way in: a remembered login taken at once, an e-mail and password login, or guest play; it also
// leads to account creation and password recovery.

#include "app/scripts/shell/GuestLogin.h"
#include "app/scripts/shell/Screen.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

namespace platform {
// Forward declarations are enough, since the header only names these types in references and
// shared pointers.
class DisplayObject;
class Group;
class Switch;
class Text;
class TextField;
struct HttpReply;
}

namespace app {

inline constexpr const char* LOGIN_MISSING_TEXT = "Please enter your email and password.";
inline constexpr const char* LOGIN_FAILED_TEXT = "The login did not succeed.  Please try again.";
inline constexpr const char* REMEMBER_TEXT = "Remember this login on this device.";
inline constexpr const char* SECOND_DEVELOPER_LABEL = "Halvermoss";

class Login final : public Screen {
public:
    explicit Login(AppContext& context);

    void enter(platform::SceneEvent& event) override;
    void exit(platform::SceneEvent& event) override;

    bool isThereARememberedLogin();
    void drawLogin(const std::shared_ptr<platform::Group>& view, const std::string& message);
    void calculateMeasurements();
    void requestLogin();
    // Takes the digest, not the typed password; the same digest may later be stored with the
    // remembered login.
    void sendLoginInfo(const std::string& email, const std::string& digest);
    void onLogin(const platform::HttpReply& reply, const std::string& digest);
    void registerForNotificationsIfNeeded();
    void playAsGuest();
    // Expects the guest file to be open in the state already; playAsGuest opens it.
    void createGuestLogin();
    void loginGuest();
    void onCreateAccount();
    void onForgotPassword();
    void startSpinner();
    void stopSpinner();
    void cleanup();

private:
    void drawMessagePlace(const std::string& message);
    void drawForm();
    void drawGuestChoice();
    void addButtons();
    void addDeveloperButtons();
    void showMessage(const std::string& message);
    void sendGuestCreation(const GuestLogin& guest);
    void onGuestCreated(const platform::HttpReply& reply);
    void place(const std::shared_ptr<platform::DisplayObject>& object);
    double entry(const std::string& key) const;

    // Null until drawForm has run, and again after cleanup.
    std::shared_ptr<platform::TextField> m_login;
    std::shared_ptr<platform::TextField> m_password;
    std::shared_ptr<platform::Switch> m_remember;
    std::shared_ptr<platform::Text> m_error;
    // Where the next element of the column goes.
    double m_nextTop { 0 };
};

}
