#include "server/play/PlayScripts.h"

#include "server/accounts/SessionGuard.h"
#include "server/play/GameFlow.h"
#include "server/play/RoundState.h"

namespace play {

http::Reply isItMyTurn(const http::Form& form, http::RequestContext& context)
{
    const std::string caller = accounts::requireSession(form, context);
    const int asked = requireRound(form, "roundID");
    GameStore games(context.db);
    TableRow row = requireTableOf(games, form, caller, asked);
    if (row.game.status == GameStatus::DECLINED)
        throw http::Refusal("This invitation was withdrawn or declined.");
    Table table = tableOf(std::move(row));
    // A computer's turn is still due here when the server stopped before playing it, or while
    // another request plays it (only one of them writes it).
    letComputerPlay(games, table, context.now());
    return roundState(context.db, table, caller);
}

}
