/*
 * Answers requests for a player's games and aliases. Each handler takes the player from the
 * session, so the lists are made for the caller's own id. getGames and getYourTurnGames share
 * listReply and differ in the kind of list; getListOfGames returns bare summaries, without chat
 * counts or aliases.
 */
#include "server/play/PlayScripts.h"

#include "server/accounts/SessionGuard.h"
#include "server/play/GameSummaries.h"
#include "server/play/UnreadChat.h"

namespace play {

namespace {

http::Reply listReply(http::RequestContext& context, RecordViews& views, const std::string& playerID, ListKind kind)
{
    const http::Reply games = gameSummaries(context.db, views, playerID, kind);
    http::Reply reply;
    // Games and aliases go in as dumped text, not as nested values; an empty list becomes the text
    // null.
    reply["games"] = games.empty() ? std::string("null") : http::dumpReply(games);
    reply["chat"] = unreadChatCounts(context.db, playerID);
    reply["aliases"] = http::dumpReply(aliasMap(context.db, playerID));
    return reply;
}

}

http::Reply getListOfGames(const http::Form& form, http::RequestContext& context, RecordViews& views)
{
    const std::string caller = accounts::requireSession(form, context);
    return gameSummaries(context.db, views, caller, ListKind::NEXT_GAMES);
}

http::Reply getGames(const http::Form& form, http::RequestContext& context, RecordViews& views)
{
    return listReply(context, views, accounts::requireSession(form, context), ListKind::ALL);
}

http::Reply getYourTurnGames(const http::Form& form, http::RequestContext& context, RecordViews& views)
{
    return listReply(context, views, accounts::requireSession(form, context), ListKind::YOUR_TURN);
}

http::ScriptHandler withViews(ListHandler handler, std::shared_ptr<RecordViews> views)
{
    // The captured shared pointer keeps the views alive as long as the handler, and handlers given
    // the same pointer share one RecordViews.
    return [handler, views = std::move(views)](const http::Form& form, http::RequestContext& context) {
        return handler(form, context, *views);
    };
}

http::Reply getAliases(const http::Form& form, http::RequestContext& context)
{
    return aliasMap(context.db, accounts::requireSession(form, context));
}

}
