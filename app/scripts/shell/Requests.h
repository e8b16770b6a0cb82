#pragma once
// Game-server requests: form POSTs resent at once on transport failure, six attempts in all.

#include "app/scripts/shell/Urlencode.h"
#include "platform/HttpClient.h"
#include "platform/Visit.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace app {

class AppContext;

inline constexpr int REQUEST_ATTEMPTS = 6;
inline constexpr const char* CONNECTION_ALERT_TITLE = "Alert";
inline constexpr const char* CONNECTION_ALERT_TEXT
    = "A connection to the game server cannot be made.  Is your internet available?";
inline constexpr const char* RELOGIN_MESSAGE = "Please log in again.";

using ReplyListener = std::function<void(const platform::HttpReply&)>;

struct RequestParams {
    std::optional<FormBody> body {};
    // A screen's listener dies with its drawing unless its behaviour asks to outlive it.
    platform::Lifetime listenerLifetime { platform::Lifetime::Drawing };
};

class Requests {
public:
    explicit Requests(AppContext& context);

    // `method` is ignored: every attempt is a POST. The listener runs at most once, only with a reply.
    void requestWithRetry(const std::string& url, const std::string& method, ReplyListener listener = {},
        std::optional<RequestParams> params = std::nullopt);

    // The body as sent: the screen's fields, then `session` when one is held.
    std::string bodyText(const std::optional<RequestParams>& params) const;

private:
    struct Call;
    void send(const std::shared_ptr<Call>& call);
    void onAttempt(const std::shared_ptr<Call>& call, const platform::HttpReply& reply);
    void showConnectionAlert();
    // A refusal asking for a new login is handled here for every screen; true when it was one.
    bool handleRelogin(const platform::HttpReply& reply);

    AppContext& m_context;
};

}
