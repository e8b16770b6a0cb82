#pragma once
// The session check every script after the login relies on.

#include "server/accounts/SessionStore.h"
#include "server/http/Form.h"
#include "server/http/RequestContext.h"

#include <string>

namespace accounts {

// The sessions, with the idle limit of the server's settings.
SessionStore sessionsOf(http::RequestContext& context);

// The player the form's `session` belongs to. Throws http::Refusal::relogin() when the session is
// missing, unknown or expired, or when a `playerID` or `fromPlayerID` field names another player.
std::string requireSession(const http::Form& form, http::RequestContext& context);

}
