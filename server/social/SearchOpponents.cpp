#include "server/social/SocialScripts.h"

#include "server/accounts/FieldChecks.h"
#include "server/accounts/SessionGuard.h"
#include "server/social/Players.h"

namespace social {

http::Reply searchOpponents(const http::Form& form, http::RequestContext& context)
{
    const std::string callerID = accounts::requireSession(form, context);
    const std::string& text = form.get("search");
    if (!accounts::isPlainText(text))
        throw http::Refusal("The search holds characters that cannot be read.");
    if (accounts::utf8Length(text) > MAX_SEARCH)
        throw http::Refusal("A search can have at most 40 characters.");
    http::Reply list = http::Reply::array();
    if (text.empty())
        return list;
    std::optional<std::string> askerID;
    if (form.has("playerID"))
        askerID = callerID;
    for (const ListedPlayer& player : Players(context.db).withAliasContaining(text, askerID))
        list.push_back(opponentRecord(player, askerID));
    return list;
}

}
