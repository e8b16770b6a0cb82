/*
 * Creates games, either against an opponent the caller names or against one drawn by chance. Both
 * entry points check the session, the game id and the rules before opening a transaction, then
 * lock account rows, look for a game already stored under the id, and leave the creation itself to
 * startNewGame. The lock has to come before that lookup: a second copy of the same request then
 * waits, finds the first one's game and is answered as a repeat.
 */
#include "server/play/PlayScripts.h"

#include "server/accounts/AccountStore.h"
#include "server/accounts/SessionGuard.h"
#include "server/play/GameFlow.h"
#include "server/play/NewGame.h"
#include "server/store/Database.h"
#include "server/store/Migrations.h"

namespace play {

namespace {

// A repeat of the creation (same id, players and rules) answers as the first did.
bool isRepeat(const GameRow& stored, const std::string& creator, const std::optional<std::string>& opponent,
    const std::string& rules)
{
    return stored.creatorID == creator && (!opponent || stored.invitedID == *opponent) && stored.scoringData == rules;
}

// One creation of the caller's at a time. The opponent's account, read below, is locked too, and both in
// the order of their ids: two players creating games with each other at once then wait for one another
// instead of deadlocking.
void lockPlayers(store::Database& db, const std::string& caller, const std::string& opponent)
{
    // With ids "a" and "b", a's request and b's request both lock "a" first. An empty opponent
    // leaves the caller's row as the one lock.
    const bool callerFirst = opponent.empty() || caller < opponent;
    db.lockRow("accounts", "player_id", callerFirst ? caller : opponent);
    if (!opponent.empty())
        db.lockRow("accounts", "player_id", callerFirst ? opponent : caller);
}

}

http::Reply createGame(const http::Form& form, http::RequestContext& context, const SeedSource& seeds)
{
    const std::string caller = accounts::requireSession(form, context);
    const std::string& gameID = form.get("gameID");
    const std::string& opponent = form.get("player2");
    if (std::optional<std::string> refusal = gameIdRefusal(gameID, caller, context.now()))
        throw http::Refusal(*refusal);
    const std::string rules = requireRules(form);
    if (opponent == caller)
        throw http::Refusal("Choose an opponent other than yourself.");
    store::Transaction transaction(context.db);
    lockPlayers(context.db, caller, opponent);
    if (std::optional<GameRow> stored = GameStore(context.db).findGame(gameID)) {
        if (!isRepeat(*stored, caller, opponent, rules))
            throw http::Refusal("A game with this id exists already.");
        return gameCreated();
    }
    // Checked after the repeat, so a game already created is still acknowledged if the opponent's
    // account has gone since.
    if (opponent.empty() || !accounts::AccountStore(context.db).findById(opponent))
        throw http::Refusal("The opponent chosen has no account.");
    http::Reply reply = startNewGame(context, gameID, caller, opponent, rules, seeds);
    transaction.commit();
    return reply;
}

http::Reply requestRandomGame(const http::Form& form, http::RequestContext& context, const SeedSource& seeds)
{
    // Two weeks in seconds, 1,209,600.
    constexpr std::int64_t RECENT = 14 * 24 * 60 * 60;
    const std::string caller = accounts::requireSession(form, context);
    const std::string& gameID = form.get("gameID");
    if (std::optional<std::string> refusal = gameIdRefusal(gameID, caller, context.now()))
        throw http::Refusal(*refusal);
    const std::string rules = requireRules(form);
    store::Transaction transaction(context.db);
    context.db.lockRow("accounts", "player_id", caller); // one creation of the caller's at a time
    GameStore games(context.db);
    if (std::optional<GameRow> stored = games.findGame(gameID)) {
        // The opponent was drawn by chance the first time, so a repeat is matched on creator and
        // rules alone.
        if (!isRepeat(*stored, caller, std::nullopt, rules))
            throw http::Refusal("A game with this id exists already.");
        return gameCreated();
    }
    const std::vector<std::string> people = games.randomOpponentsFor(caller, context.now() - RECENT);
    // With no candidates the computer is the opponent, which also keeps the remainder from
    // dividing by zero. A seed of 17 with 5 candidates picks index 2.
    const std::string opponent = people.empty() ? std::string(store::COMPUTER_PLAYER_ID) : people[seeds() % people.size()];
    http::Reply reply = startNewGame(context, gameID, caller, opponent, rules, seeds);
    transaction.commit();
    return reply;
}

}
