/*
 * Lists the players active within BROWSE_WINDOW before now, as opponent records. The form's
 * playerID only switches on the comparison with the caller; the id used is the session's.
 */
#include "server/social/SocialScripts.h"

#include "server/accounts/SessionGuard.h"
#include "server/social/Players.h"

namespace social {

http::Reply browseOpponents(const http::Form& form, http::RequestContext& context)
{
    const std::string callerID = accounts::requireSession(form, context);
    // The session already tied a named playerID to the caller.
    std::optional<std::string> askerID;
    // Without the field the asker stays unset, and opponentRecord leaves out vsRecord.
    if (form.has("playerID"))
        askerID = callerID;
    http::Reply list = http::Reply::array();
    for (const ListedPlayer& player : Players(context.db).activeSince(context.now() - BROWSE_WINDOW, askerID))
        list.push_back(opponentRecord(player, askerID));
    return list;
}

}
