#include "server/play/PlayScripts.h"

#include "server/game/Round.h"
#include "server/accounts/SessionGuard.h"
#include "server/play/GameFlow.h"
#include "server/play/RoundState.h"

namespace play {

namespace {

RoundRow dealAfter(GameStore& games, GameRow& game, const RoundRow& scored, std::uint64_t seed, std::int64_t now)
{
    auto dealt = server::game::dealNextRound(recordOf(scored), rulesOf(game), seed);
    if (!dealt)
        throw http::Refusal(dealt.error());
    RoundRow next { scored.round + 1, seed, {}, {}, {} };
    storeProgress(games, game, next, dealt.value(), std::nullopt, now);
    next = requireRoundRow(games, game, next.round);
    letComputerPlay(games, game, next, now);
    return next;
}

}

http::Reply dealNewRound(const http::Form& form, http::RequestContext& context, const SeedSource& seeds)
{
    const std::string caller = http::requireSession(form, context);
    const int scoredRound = requireRound(form, "roundID");
    store::Transaction transaction(context.db);
    GameStore games(context.db);
    GameRow game = requireGameOf(games, form, caller);
    if (game.status != GameStatus::PLAYING && game.status != GameStatus::FINISHED)
        throw http::Refusal("The game has not been accepted.");
    if (scoredRound < game.currentRound) {
        // Dealt already, by either player or by an earlier copy of this request.
        return roundState(context.db, game, requireRoundRow(games, game, scoredRound + 1), caller);
    }
    if (scoredRound > game.currentRound)
        throw http::Refusal("This round has not been dealt yet.");
    const RoundRow current = requireRoundRow(games, game, game.currentRound);
    const std::string state = recordOf(current).state();
    if (state == server::game::GAME_DONE)
        throw http::Refusal("This game is over.");
    if (state != server::game::ROUND_DONE)
        throw http::Refusal("This round is not finished yet.");
    const RoundRow next = dealAfter(games, game, current, seeds(), context.now());
    http::Reply reply = roundState(context.db, game, next, caller);
    transaction.commit();
    return reply;
}

}
