#include "server/accounts/AccountScripts.h"

#include "server/accounts/SessionGuard.h"

namespace accounts {

// Holding the token is the proof; a session already ended answers the same, so a resend is harmless.
http::Reply logout(const http::Form& form, http::RequestContext& context)
{
    sessionsOf(context).end(form.get("session"));
    http::Reply reply;
    reply["result"] = true;
    return reply;
}

}
