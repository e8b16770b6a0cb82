/*
 * Builds the reply from a table already in memory, with the database used just for the unread chat
 * counts. The record goes through viewFor before it is serialized, so the viewer gets their own
 * view and not the stored record.
 */
#include "server/play/RoundState.h"

#include "server/game/JsonText.h"
#include "server/game/PlayerView.h"
#include "server/play/UnreadChat.h"

namespace play {

namespace {

// Player id -> alias of both players, as a JSON text.
std::string aliasesText(const Table& table)
{
    nlohmann::json aliases = nlohmann::json::object();
    aliases[table.game.creatorID] = table.creatorAlias;
    aliases[table.game.invitedID] = table.invitedAlias;
    return server::game::dumpJson(aliases);
}

}

http::Reply roundState(store::Database& db, const Table& table, const std::string& viewer)
{
    const server::game::Game view = server::game::viewFor(table.record, table.rules, viewer);
    http::Reply reply;
    reply["gameData"] = view.serialize();
    reply["scoringData"] = table.game.scoringData;
    reply["aliases"] = aliasesText(table);
    reply["chat"] = unreadChatCounts(db, viewer);
    const std::string state = table.record.state();
    // The state is taken from the full record, not the view. While the round is still played, or
    // when no detail is stored, the scoreDetail key is left out altogether.
    const bool scored = state == server::game::ROUND_DONE || state == server::game::GAME_DONE;
    if (scored && table.round.scoreDetail)
        reply["scoreDetail"] = *table.round.scoreDetail;
    return reply;
}

}
