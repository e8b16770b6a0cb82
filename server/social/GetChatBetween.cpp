/*
 * Answers with the conversation between the caller and a partner, after marking the partner's
 * messages to the caller as read. The checks and the marking share a transaction, which is
 * committed before the conversation is read.
 */
#include "server/social/SocialScripts.h"

#include "server/accounts/SessionGuard.h"
#include "server/social/Checks.h"
#include "server/social/ChatStore.h"

namespace social {

http::Reply getChatBetween(const http::Form& form, http::RequestContext& context)
{
    store::Transaction transaction(context.db);
    const std::string callerID = accounts::requireSession(form, context);
    const std::string partnerID = requirePartner(form, context, callerID, { { "chat", http::Reply::array() } });
    ChatStore chats(context.db);
    chats.markRead(callerID, partnerID, context.now());
    transaction.commit();
    http::Reply reply;
    reply["chat"] = chats.conversation(callerID, partnerID);
    return reply;
}

}
