/*
 * Accepts an open invitation on behalf of the invited player, with the read and the write in one
 * transaction.
 */
#include "server/play/PlayScripts.h"

#include "server/accounts/SessionGuard.h"
#include "server/play/GameFlow.h"
#include "server/play/NewGame.h"

namespace play {

http::Reply confirmPlayer(const http::Form& form, http::RequestContext& context, const SeedSource& seeds)
{
    const std::string caller = accounts::requireSession(form, context);
    store::Transaction transaction(context.db);
    GameStore games(context.db);
    TableRow row = requireTableOf(games, form, caller, 1);
    const GameRow& game = row.game;
    if (game.invitedID != caller)
        throw http::Refusal("Only the invited player can accept this game.");
    if (game.status == GameStatus::DECLINED)
        throw http::Refusal("This invitation was withdrawn or declined.");
    // Another status here means the game was accepted before, so a repeat gets the same answer
    // without drawing a seed or storing anything again.
    if (game.status == GameStatus::INVITED) {
        Table invitation = tableOf(std::move(row));
        acceptInvitation(games, invitation, seeds(), context.now());
        transaction.commit();
    }
    return { { "result", true }, { "message", "The game was accepted." } };
}

}
