/*
 * Takes a submitted turn through its checks, stores it, lets the computer play and answers with
 * the round's state. The refusals made here are ordinary replies with result 0 and a message,
 * while failures in requireSession or requireTableOf leave as exceptions. submitTurn judges the
 * turn against the stored record, the rules and the round's seed before anything is written.
 */
#include "server/play/PlayScripts.h"

#include "server/game/TurnCheck.h"
#include "server/accounts/SessionGuard.h"
#include "server/play/GameFlow.h"
#include "server/play/RoundState.h"

namespace play {

namespace {

http::Reply turnRefused(const std::string& message) { return { { "result", 0 }, { "message", message } }; }

}

http::Reply updateRound(const http::Form& form, http::RequestContext& context)
{
    const std::string caller = accounts::requireSession(form, context);
    GameStore games(context.db);
    // Without a readable round number round 1 is loaded, so that the game is at hand; requireRound
    // below then judges the field itself.
    TableRow row = requireTableOf(games, form, caller, roundIn(form, "roundID").value_or(1));
    if (!form.has("gameData"))
        return turnRefused("The turn's game data is missing.");
    int roundNumber = 0;
    try {
        roundNumber = requireRound(form, "roundID");
    } catch (const http::Refusal& refusal) {
        return turnRefused(refusal.reply().value("message", ""));
    }
    if (row.game.status == GameStatus::INVITED || row.game.status == GameStatus::DECLINED)
        return turnRefused("The game has not been accepted.");
    // With currentRound 3, round 4 is refused while rounds 1 to 3 go on to submitTurn.
    if (roundNumber > row.game.currentRound)
        return turnRefused("This round has not been dealt yet.");
    // The row is moved from here, so checks that read it have to come earlier.
    Table table = tableOf(std::move(row));
    server::game::TurnOutcome outcome
        = server::game::submitTurn(table.record, table.rules, table.round.seed, caller, form.get("gameData"));
    if (outcome.verdict == server::game::TurnVerdict::REFUSED)
        return turnRefused(outcome.message);
    // A verdict that is neither REFUSED nor ACCEPTED stores nothing, yet still gets the state and
    // result 1.
    if (outcome.verdict == server::game::TurnVerdict::ACCEPTED)
        storeTurn(context.db, table, caller, withText(std::move(outcome.game)), outcome.scores, context.now());
    // Also the computer's turn a resent turn finds still due, had the server stopped before playing it.
    letComputerPlay(games, table, context.now());
    http::Reply reply = roundState(context.db, table, caller);
    reply["result"] = 1;
    return reply;
}

}
