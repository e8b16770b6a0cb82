/*
 * Stores a chat message, marks the partner's messages as read and answers with the conversation.
 * The session check, the lookup of the id, the insert and the marking run in one transaction, and
 * a refusal leaves before the commit. The message id comes from the form, which lets a repeated
 * request be recognised and not stored twice.
 */
#include "server/social/SocialScripts.h"

#include "server/accounts/FieldChecks.h"
#include "server/accounts/SessionGuard.h"
#include "server/social/Checks.h"
#include "server/social/ChatStore.h"

namespace social {

namespace {

constexpr size_t MAX_MESSAGE = 1000;

// Why the text cannot be sent, or an empty text when it can.
std::string messageProblem(const std::string& message)
{
    if (message.empty())
        return "Please type a message.";
    if (!accounts::isPlainText(message, accounts::TextKind::MULTI_LINE))
        return "The message holds characters that cannot be read.";
    // A message of exactly 1000 characters passes; 1001 is refused.
    if (accounts::utf8Length(message) > MAX_MESSAGE)
        return "A message can have at most 1000 characters.";
    return "";
}

}

http::Reply createChat(const http::Form& form, http::RequestContext& context)
{
    store::Transaction transaction(context.db);
    const std::string callerID = accounts::requireSession(form, context);
    // No partner is established yet, so this refusal can carry just an empty chat list.
    const std::string partnerID = requirePartner(form, context, callerID, { { "chat", http::Reply::array() } });
    ChatStore chats(context.db);
    // A refused message still answers with the conversation, so the screen keeps showing it.
    const auto refused = [&](const std::string& message) {
        return refusalWith(message, { { "chat", chats.conversation(callerID, partnerID) } });
    };

    const std::string& messageID = form.get("messageID");
    if (!accounts::isLowerHex32(messageID))
        throw refused("The message could not be sent: its id is not valid.");
    // An unknown id leads to an insert. An id the caller already used counts as a resend, whose
    // text is neither checked nor stored again. Another player's id is refused.
    auto sender = chats.senderOf(messageID);
    if (sender && *sender != callerID)
        throw refused("The message could not be sent: its id is already in use.");
    if (!sender) {
        const std::string& message = form.get("message");
        if (auto problem = messageProblem(message); !problem.empty())
            throw refused(problem);
        chats.insert({ messageID, callerID, partnerID, message, context.now() });
    }
    // Sending also counts as having read the partner's messages, on a resend too.
    chats.markRead(callerID, partnerID, context.now());
    transaction.commit();
    http::Reply reply;
    reply["chat"] = chats.conversation(callerID, partnerID);
    return reply;
}

}
