#include "server/play/PlayScripts.h"

#include "server/accounts/SessionGuard.h"
#include "server/play/GameSummaries.h"
#include "server/play/UnreadChat.h"

namespace play {

namespace {

http::Reply listReply(http::RequestContext& context, const std::string& playerID, ListKind kind)
{
    const http::Reply games = gameSummaries(context.db, playerID, kind);
    http::Reply reply;
    reply["games"] = games.empty() ? std::string("null") : http::dumpReply(games);
    reply["chat"] = unreadChatCounts(context.db, playerID);
    reply["aliases"] = http::dumpReply(aliasMap(context.db, playerID));
    return reply;
}

}

http::Reply getListOfGames(const http::Form& form, http::RequestContext& context)
{
    const std::string caller = accounts::requireSession(form, context);
    return gameSummaries(context.db, caller, ListKind::NEXT_GAMES);
}

http::Reply getGames(const http::Form& form, http::RequestContext& context)
{
    return listReply(context, accounts::requireSession(form, context), ListKind::ALL);
}

http::Reply getYourTurnGames(const http::Form& form, http::RequestContext& context)
{
    return listReply(context, accounts::requireSession(form, context), ListKind::YOUR_TURN);
}

http::Reply getAliases(const http::Form& form, http::RequestContext& context)
{
    return aliasMap(context.db, accounts::requireSession(form, context));
}

}
