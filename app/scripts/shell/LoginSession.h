#pragma once
// The one owner of who is logged in: the player, the e-mail and the session, and the places they are kept
// (the remembered login, the guest file). Every way in and out goes through it; `state` shows what it holds
// and nothing else writes those fields.

#include <optional>
#include <string>

namespace platform {
class Runtime;
}

namespace app {

struct State;

class LoginSession {
public:
    LoginSession(platform::Runtime& runtime, State& state);

    // The remembered login, when one is usable, becomes current with the session it holds.
    bool restoreRemembered();
    // A way in: the player, their session and e-mail become current together and the player's settings file
    // opens. False, changing nothing, for an id no settings file can bear.
    bool signIn(const std::string& playerID, const std::optional<std::string>& session,
        const std::optional<std::string>& email = std::nullopt);
    // Before a login is asked for: an earlier player's session must not ride along with someone else's login.
    void dropSession();
    // Keeps the current login, with the password digest that logs it in again, in protected storage.
    bool remember(const std::string& digest);
    // A session the server gave the current guest becomes current and is kept in the guest file.
    void takeGuestSession(const std::optional<std::string>& session);
    // The server refused the session: it is forgotten wherever it is kept; the player stays named.
    void forget();
    // Logging out: forgotten, and nobody is named.
    void logout();

private:
    platform::Runtime& m_runtime;
    State& m_state;
};

}
