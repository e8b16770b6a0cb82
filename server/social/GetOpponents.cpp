/*
 * Lists the players the caller has games recorded against. The caller is passed on as the asker,
 * so the records carry vsRecord as well as the overall one.
 */
#include "server/social/SocialScripts.h"

#include "server/accounts/SessionGuard.h"
#include "server/social/Players.h"

namespace social {

http::Reply getOpponents(const http::Form& form, http::RequestContext& context)
{
    const std::string callerID = accounts::requireSession(form, context);
    // The app knows one order only, the latest game first.
    if (form.has("sort") && form.get("sort") != "0")
        throw http::Refusal("This list has no such order.");
    // Made an array at once, so a caller without opponents gets an empty list and not null.
    http::Reply list = http::Reply::array();
    for (const ListedPlayer& player : Players(context.db).opponentsOf(callerID))
        list.push_back(opponentRecord(player, callerID));
    return list;
}

}
