#include "server/play/RoundState.h"

#include "server/accounts/AccountStore.h"
#include "server/game/JsonText.h"
#include "server/game/PlayerView.h"
#include "server/play/GameFlow.h"
#include "server/play/UnreadChat.h"

namespace play {

std::string aliasesText(store::Database& db, const GameRow& game)
{
    accounts::AccountStore accountStore(db);
    nlohmann::json aliases = nlohmann::json::object();
    for (const std::string& player : { game.creatorID, game.invitedID }) {
        std::optional<accounts::Account> account = accountStore.findById(player);
        aliases[player] = account ? account->alias : std::string();
    }
    return server::game::dumpJson(aliases);
}

http::Reply roundState(store::Database& db, const GameRow& game, const RoundRow& round, const std::string& viewer)
{
    const server::game::Game record = recordOf(round);
    const server::game::Game view = server::game::viewFor(record, rulesOf(game), viewer);
    http::Reply reply;
    reply["gameData"] = view.serialize();
    reply["scoringData"] = game.scoringData;
    reply["aliases"] = aliasesText(db, game);
    reply["chat"] = unreadChatCounts(db, viewer);
    const bool scored = record.state() == server::game::ROUND_DONE || record.state() == server::game::GAME_DONE;
    if (scored && round.scoreDetail)
        reply["scoreDetail"] = *round.scoreDetail;
    return reply;
}

}
