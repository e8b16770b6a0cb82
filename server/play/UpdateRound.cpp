#include "server/play/PlayScripts.h"

#include "server/game/TurnCheck.h"
#include "server/accounts/SessionGuard.h"
#include "server/play/GameFlow.h"
#include "server/play/RoundState.h"

namespace play {

namespace {

http::Reply turnRefused(const std::string& message) { return { { "result", 0 }, { "message", message } }; }

http::Reply turnTaken(store::Database& db, const GameRow& game, const RoundRow& round, const std::string& caller)
{
    http::Reply reply = roundState(db, game, round, caller);
    reply["result"] = 1;
    return reply;
}

}

http::Reply updateRound(const http::Form& form, http::RequestContext& context)
{
    const std::string caller = http::requireSession(form, context);
    store::Transaction transaction(context.db);
    GameStore games(context.db);
    GameRow game = requireGameOf(games, form, caller);
    if (!form.has("gameData"))
        return turnRefused("The turn's game data is missing.");
    int roundNumber = 0;
    try {
        roundNumber = requireRound(form, "roundID");
    } catch (const http::Refusal& refusal) {
        return turnRefused(refusal.reply().value("message", ""));
    }
    if (game.status == GameStatus::INVITED || game.status == GameStatus::DECLINED)
        return turnRefused("The game has not been accepted.");
    if (roundNumber > game.currentRound)
        return turnRefused("This round has not been dealt yet.");
    RoundRow round = requireRoundRow(games, game, roundNumber);
    const server::game::TurnOutcome outcome
        = server::game::submitTurn(recordOf(round), rulesOf(game), round.seed, caller, form.get("gameData"));
    if (outcome.verdict == server::game::TurnVerdict::REFUSED)
        return turnRefused(outcome.message);
    if (outcome.verdict == server::game::TurnVerdict::ACCEPTED) {
        storeProgress(games, game, round, outcome.game, outcome.scores, context.now());
        games.recordTurn(game.gameID, caller, context.now());
        round = requireRoundRow(games, game, roundNumber);
        letComputerPlay(games, game, round, context.now());
    }
    http::Reply reply = turnTaken(context.db, game, round, caller);
    transaction.commit();
    return reply;
}

}
