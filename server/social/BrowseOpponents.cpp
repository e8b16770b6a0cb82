#include "server/social/SocialScripts.h"

#include "server/accounts/SessionGuard.h"
#include "server/social/Players.h"

namespace social {

http::Reply browseOpponents(const http::Form& form, http::RequestContext& context)
{
    const std::string callerID = http::requireSession(form, context);
    // The session already tied a named playerID to the caller.
    std::optional<std::string> askerID;
    if (form.has("playerID"))
        askerID = callerID;
    Records records(context.db);
    http::Reply list = http::Reply::array();
    for (const PlayerRow& player : Players(context.db).activeSince(context.now() - BROWSE_WINDOW))
        list.push_back(opponentRecord(player, records, askerID));
    return list;
}

}
