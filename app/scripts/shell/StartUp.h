#pragma once
// The app's start-up: builds `state` and the shared services, listens for push and system events, and
// sends the one request whose reply lets the first screen appear.

#include "app/config/AppConfig.h"
#include "app/scripts/shell/AppContext.h"

#include <functional>
#include <memory>

namespace platform {
class Runtime;
struct HttpReply;
struct NotificationEvent;
struct SystemEvent;
}

namespace app {

inline constexpr const char* RATE_ALERT_TITLE = "Rate";
inline constexpr const char* RATE_ALERT_TEXT
    = "Do you like the new version of this app?  Would you like to rate it now?";

struct StartUpHooks {
    // The analytics object installed in `state`; TestAnalytics unless a test records the calls.
    std::function<std::unique_ptr<Analytics>()> makeAnalytics;
};

// Lives for the whole run: the listeners it installs belong to the app.
class StartUp {
public:
    StartUp(platform::Runtime& runtime, AppConfig config, StartUpHooks hooks = {});
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    // Runs every step in order; the first screen appears only once the game server has answered.
    void run();

    AppContext& context() { return *m_context; }

    void reachGameServer();
    void onStartupResponse(const platform::HttpReply& reply);
    void promptForRating();
    void onSystemEvent(const platform::SystemEvent& event);
    void onNotification(const platform::NotificationEvent& event);

private:
    void createState();
    void countVisit();
    void listenForEvents();
    void onRateAnswer(int buttonIndex);

    platform::Runtime& m_runtime;
    StartUpHooks m_hooks;
    std::unique_ptr<AppContext> m_context;
};

}
