#include "server/play/PlayScripts.h"

#include "server/accounts/SessionGuard.h"
#include "server/play/GameFlow.h"
#include "server/play/NewGame.h"

namespace play {

http::Reply confirmPlayer(const http::Form& form, http::RequestContext& context, const SeedSource& seeds)
{
    const std::string caller = http::requireSession(form, context);
    store::Transaction transaction(context.db);
    GameStore games(context.db);
    GameRow game = requireGameOf(games, form, caller);
    if (game.invitedID != caller)
        throw http::Refusal("Only the invited player can accept this game.");
    if (game.status == GameStatus::DECLINED)
        throw http::Refusal("This invitation was withdrawn or declined.");
    if (game.status == GameStatus::INVITED) {
        acceptInvitation(games, game, seeds(), context.now());
        transaction.commit();
    }
    return { { "result", true }, { "message", "The game was accepted." } };
}

}
