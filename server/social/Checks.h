#pragma once
// Checks of the form fields the social scripts share; each throws http::Refusal with a message
// the player can read.

#include "server/http/Form.h"
#include "server/http/Reply.h"
#include "server/http/RequestContext.h"

#include <string>

namespace social {

// The `toPlayerID` of a chat request: an existing player other than the caller. The refusal
// carries `extra`'s keys too, so a screen that expects a list still gets one.
std::string requirePartner(const http::Form& form, http::RequestContext& context, const std::string& callerID,
    const http::Reply& extra);

// A field that must be "0" or "1"; true for "1".
bool requireSwitch(const http::Form& form, const std::string& name);

http::Refusal refusalWith(const std::string& message, const http::Reply& extra);

}
