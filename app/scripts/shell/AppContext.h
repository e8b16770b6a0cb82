#pragma once
// What every screen is built with: the runtime, the configuration, `state` and the shell's services.

#include "app/config/AppConfig.h"
#include "app/scripts/shell/Digest.h"
#include "app/scripts/shell/LoginSession.h"
#include "app/scripts/shell/Requests.h"
#include "app/scripts/shell/State.h"

#include <string>

namespace platform {
class Runtime;
}

namespace app {

inline constexpr const char* LOGIN_SCENE = "scripts.Login";
inline constexpr const char* LIST_OF_GAMES_SCENE = "scripts.ListOfGames";

class AppContext {
public:
    AppContext(platform::Runtime& runtime, AppConfig config);
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    platform::Runtime& runtime() { return m_runtime; }
    const AppConfig& config() const { return m_config; }
    State& state() { return m_state; }
    Requests& requests() { return m_requests; }
    IdGenerator& ids() { return m_ids; }
    // Who is logged in: set, kept and forgotten only through it.
    LoginSession& session() { return m_session; }

    // The address of a game-server script under the base URL.
    std::string scriptUrl(const std::string& script) const { return m_state.m_url + "/" + script; }

    void rateApp();
    // Prints only while the test or debug switch of `state` is on.
    void debugPrint(const std::string& text);

private:
    platform::Runtime& m_runtime;
    AppConfig m_config;
    State m_state;
    LoginSession m_session;
    Requests m_requests;
    IdGenerator m_ids;
};

}
