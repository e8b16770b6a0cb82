#pragma once
// The two checks every script relies on.

#include "server/http/Form.h"
#include "server/http/RequestContext.h"

#include <string>

namespace http {

// The form's `key` equals the configured request key (compared in constant time). The server
// checks it before any script runs.
bool hasRequestKey(const Form& form, const Config& config);

// The player the form's `session` belongs to. Throws Refusal::relogin() when the session is
// missing or unknown, or when a `playerID` or `fromPlayerID` field names another player.
std::string requireSession(const Form& form, RequestContext& context);

}
