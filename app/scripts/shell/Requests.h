#pragma once
// Game-server requests: form POSTs resent at once on transport failure, six attempts in all.

#include "app/scripts/shell/Urlencode.h"
#include "platform/HttpClient.h"
#include "platform/Visit.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

class AppContext;

inline constexpr int REQUEST_ATTEMPTS = 6;
inline constexpr const char* CONNECTION_ALERT_TITLE = "Alert";
inline constexpr const char* CONNECTION_ALERT_TEXT
    = "A connection to the game server cannot be made.  Is your internet available?";
inline constexpr const char* RELOGIN_MESSAGE = "Please log in again.";

using ReplyListener = std::function<void(const platform::HttpReply&)>;

// The method a caller names. The game server takes form POSTs only, so every attempt is sent as one
// whichever is named (start-up's first call names GET and goes out as a POST like every other).
enum class RequestMethod { GET, POST };

// The connection alert after a call's last failed attempt. Every call shows its own, but one that runs behind
// the screens (the push registration) adds none while another is shown, and the first other call to fail
// while its alert is shown takes that alert over.
enum class ConnectionAlert { Own, SharedWhileShown };

struct RequestParams {
    std::optional<FormBody> body {};
    // A screen's listener dies with its drawing unless its behaviour asks to outlive it.
    platform::Lifetime listenerLifetime { platform::Lifetime::Drawing };
    // Runs, with the same lifetime as the listener, when the last attempt failed (before the connection alert).
    std::function<void()> onFailure {};
    // Runs, with the listener's lifetime, once the player has answered the connection alert that
    // followed the last failed attempt (start-up tries again from there).
    std::function<void()> afterAlert {};
    ConnectionAlert connectionAlert { ConnectionAlert::Own };
};

class Requests {
public:
    explicit Requests(AppContext& context);

    // Every attempt is a form POST, whatever `method` names. The listener runs at most once, only with a reply.
    void requestWithRetry(const std::string& url, RequestMethod method, ReplyListener listener = {},
        std::optional<RequestParams> params = std::nullopt);

    // The body as sent: the screen's fields, then `session` when one is held.
    std::string bodyText(const std::optional<RequestParams>& params) const;

private:
    struct Call;
    void send(const std::shared_ptr<Call>& call);
    void onAttempt(const std::shared_ptr<Call>& call, const platform::HttpReply& reply);
    void showConnectionAlert(ConnectionAlert kind, std::function<void()> afterAlert);
    // A refusal asking for a new login is handled here for every screen; true when it was one.
    bool handleRelogin(const Call& call, const platform::HttpReply& reply);

    struct ShownAlert {
        // Whether a call other than one behind the screens shows it.
        bool isOwned { false };
        std::vector<std::function<void()>> afterAlert;
    };

    AppContext& m_context;
    // The connection alerts shown now, oldest first.
    std::vector<std::shared_ptr<ShownAlert>> m_connectionAlerts;
};

}
