/*
 * Marks a finished game as moved on for the calling player, which takes it off that player's
 * waiting lists.
 */
#include "server/play/PlayScripts.h"

#include "server/accounts/SessionGuard.h"
#include "server/play/GameFlow.h"

namespace play {

http::Reply incrementRound(const http::Form& form, http::RequestContext& context)
{
    const std::string caller = accounts::requireSession(form, context);
    const int round = requireRound(form, "roundID");
    store::Transaction transaction(context.db);
    GameStore games(context.db);
    const GameRow game = requireGameOf(games, form, caller);
    if (game.status != GameStatus::FINISHED)
        throw http::Refusal("The game is not over yet.");
    // A game of 3 rounds accepts only 4. A repeated call passes these checks again and leaves the
    // mark as it is.
    if (round != game.rounds + 1)
        throw http::Refusal("Moving on from a finished game names the round after its last.");
    games.setMovedOn(game.gameID, caller);
    transaction.commit();
    return { { "result", true }, { "message", "Moved on from the game." } };
}

}
