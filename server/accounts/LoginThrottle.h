#pragma once
// Failed logins, counted per e-mail address and per client address in the database, so that every
// server instance sharing it sees them. An attempt counts as failed from its start until it is shown
// right, so guesses sent at once cannot slip past the limit together.

#include "server/http/RequestContext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace accounts {

class LoginThrottle {
public:
    // Without a client address (context.peer empty) only the e-mail address is counted.
    LoginThrottle(http::RequestContext& context, std::string_view email);

    // The refusal, saying how long to wait, when too many logins failed lately; otherwise nothing,
    // and this attempt is counted as failed. Runs its own transaction: call it before any other.
    std::optional<std::string> begin();
    // The password was right: this attempt no longer counts.
    void succeeded();

private:
    store::Database& m_db;
    std::int64_t m_now;
    std::string m_emailSubject;
    std::optional<std::string> m_peerSubject;
    std::string m_attemptID;
};

}
