/*
 * Ends a game at a player's request, in one of two ways. An invitation still open is withdrawn, by
 * either player and whether or not quit was sent. A game under way is given up, which needs quit
 * and is stored through storeProgress. A game already declined, or finished with the caller as the
 * one who quit, gets the same message again without a write.
 */
#include "server/play/PlayScripts.h"

#include "server/game/Round.h"
#include "server/accounts/SessionGuard.h"
#include "server/play/GameFlow.h"

#include <limits>

namespace play {

namespace {

http::Reply done(const std::string& message) { return { { "result", true }, { "message", message } }; }

// An open invitation ends for both: nobody wins or loses.
http::Reply withdraw(GameStore& games, GameRow& game, std::int64_t now)
{
    game.status = GameStatus::DECLINED;
    game.lastPlayedAt = now;
    games.updateGame(game);
    social::Standings(games.database()).invitationDeclined({ game.creatorID, game.invitedID });
    return done("The invitation was declined.");
}

http::Reply giveUpGame(GameStore& games, TableRow row, const std::string& caller, std::int64_t now)
{
    Table table = tableOf(std::move(row));
    auto progress = server::game::giveUp(table.record, caller);
    if (!progress)
        throw http::Refusal(progress.error());
    // Set before storeProgress, which writes the game's row from the table; set later, it would
    // not be stored.
    table.game.quitBy = caller;
    storeProgress(games, table, std::move(progress->game), progress->scores, now);
    return done("You gave up the game.");
}

}

http::Reply declineGame(const http::Form& form, http::RequestContext& context)
{
    const std::string caller = accounts::requireSession(form, context);
    const bool quit = form.has("quit");
    if (quit && form.get("quit") != "true")
        throw http::Refusal("The quit field must be \"true\".");
    store::Transaction transaction(context.db);
    GameStore games(context.db);
    // With its current round, which a give-up needs.
    TableRow row = requireTableOf(games, form, caller, std::numeric_limits<int>::max());
    GameRow& game = row.game;
    http::Reply reply;
    if (game.status == GameStatus::DECLINED)
        return done("The invitation was declined.");
    if (game.status == GameStatus::INVITED) {
        reply = withdraw(games, game, context.now());
    } else if (!quit) {
        throw http::Refusal("This game has already started.  Give it up from the table instead.");
    } else if (game.status == GameStatus::FINISHED) {
        // Tells a repeated give-up from a game that was played out or that the other player gave
        // up.
        if (game.quitBy == caller)
            return done("You gave up the game.");
        throw http::Refusal("This game is already over.");
    } else {
        // This moves the row that game refers to, so game must not be read afterwards.
        reply = giveUpGame(games, std::move(row), caller, context.now());
    }
    transaction.commit();
    return reply;
}

}
