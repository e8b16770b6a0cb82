#include "server/play/PlayScripts.h"

#include "server/accounts/SessionGuard.h"
#include "server/play/GameFlow.h"
#include "server/play/RoundState.h"

#include <algorithm>

namespace play {

http::Reply isItMyTurn(const http::Form& form, http::RequestContext& context)
{
    const std::string caller = http::requireSession(form, context);
    const int asked = requireRound(form, "roundID");
    GameStore games(context.db);
    const GameRow game = requireGameOf(games, form, caller);
    if (game.status == GameStatus::DECLINED)
        throw http::Refusal("This invitation was withdrawn or declined.");
    const RoundRow round = requireRoundRow(games, game, std::min(asked, game.currentRound));
    return roundState(context.db, game, round, caller);
}

}
