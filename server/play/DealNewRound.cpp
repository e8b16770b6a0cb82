/*
 * Deals the round that follows a scored one, or shows it when it was dealt already. The table is
 * read and the deal worked out first; a short write then checks that nothing changed and stores
 * the new round. The computer's turns come after that write, and the reply is built from the table
 * they leave.
 */
#include "server/play/PlayScripts.h"

#include "server/game/Round.h"
#include "server/accounts/SessionGuard.h"
#include "server/play/GameFlow.h"
#include "server/play/RoundState.h"

namespace play {

http::Reply dealNewRound(const http::Form& form, http::RequestContext& context, const SeedSource& seeds)
{
    const std::string caller = accounts::requireSession(form, context);
    const int scoredRound = requireRound(form, "roundID");
    GameStore games(context.db);
    // The round after the one scored when it was dealt already, else the current one.
    TableRow row = requireTableOf(games, form, caller, scoredRound + 1);
    if (row.game.status != GameStatus::PLAYING && row.game.status != GameStatus::FINISHED)
        throw http::Refusal("The game has not been accepted.");
    if (scoredRound < row.game.currentRound) {
        // Dealt already, by either player or by an earlier copy of this request.
        Table dealt = tableOf(std::move(row));
        // Catches up on the computer's turn if an earlier request stored the deal but ended before
        // playing it.
        letComputerPlay(games, dealt, context.now());
        return roundState(context.db, dealt, caller);
    }
    if (scoredRound > row.game.currentRound)
        throw http::Refusal("This round has not been dealt yet.");
    Table table = tableOf(std::move(row));
    const std::string state = table.record.state();
    if (state == server::game::GAME_DONE)
        throw http::Refusal("This game is over.");
    if (state != server::game::ROUND_DONE)
        throw http::Refusal("This round is not finished yet.");
    const std::uint64_t seed = seeds();
    auto dealt = server::game::dealNextRound(table.record, table.rules, seed);
    if (!dealt)
        throw http::Refusal(dealt.error());
    RecordText first = withText(std::move(dealt).value());
    const std::int64_t now = context.now();
    context.db.write([&](store::Database& db) {
        GameStore writer(db);
        // The table still holds the scored round here. If the other player's request dealt first,
        // the game's row differs and this request starts again, now taking the branch for a round
        // dealt already.
        requireUnchanged(writer, table);
        storeNewRound(writer, table, RoundRow { scoredRound + 1, seed, {}, {}, {} }, std::move(first), now);
    });
    letComputerPlay(games, table, context.now());
    return roundState(context.db, table, caller);
}

}
