/*
 * Answers with the chat partners of the player whose id the session check returned, not one named
 * separately here.
 */
#include "server/social/SocialScripts.h"

#include "server/accounts/SessionGuard.h"
#include "server/social/ChatStore.h"

namespace social {

http::Reply getChatFriendList(const http::Form& form, http::RequestContext& context)
{
    const std::string callerID = accounts::requireSession(form, context);
    return ChatStore(context.db).friendList(callerID);
}

}
