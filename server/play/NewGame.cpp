/*
 * Creates a game as a stored invitation and starts it once it is accepted. startNewGame checks
 * neither the id nor the opponent, so gameIdRefusal and requireRules are to be run before it.
 * Against the computer it goes straight on to acceptInvitation, which deals round 1. No
 * transaction is opened here; the caller holds one if the writes are to land together.
 */
#include "server/play/NewGame.h"

#include "server/game/Round.h"
#include "server/game/ScoringRules.h"
#include "server/play/GameFlow.h"

namespace play {

namespace {

constexpr std::int64_t DAY = 24 * 60 * 60;

}

std::optional<std::string> gameIdRefusal(const std::string& gameID, const std::string& creator, std::int64_t now)
{
    const std::string refusal = "The game id is not a new id of yours.";
    // Requires at least one character before the creator's id, which time.front() below relies on.
    if (gameID.size() <= creator.size() || gameID.compare(gameID.size() - creator.size(), creator.size(), creator) != 0)
        return refusal;
    const std::string time = gameID.substr(0, gameID.size() - creator.size());
    // With creator "p7", "1700000000p7" leaves 1700000000. Twelve digits at most keep std::stoll
    // from overflowing.
    if (time.size() > 12 || time.front() == '0' || time.find_first_not_of("0123456789") != std::string::npos)
        return refusal;
    const std::int64_t made = std::stoll(time);
    if (made < now - DAY || made > now + DAY)
        return refusal;
    return std::nullopt;
}

std::string requireRules(const http::Form& form)
{
    const std::string& rules = form.get("scoringRules");
    if (std::optional<std::string> refusal = server::game::ScoringRules::refusal(rules))
        throw http::Refusal(*refusal);
    // read() is dereferenced unchecked, which relies on the refusal test above having passed.
    const int rounds = server::game::ScoringRules::read(rules)->rounds();
    // Compared as text, so "03" does not match 3 rounds.
    if (form.has("rounds") && form.get("rounds") != std::to_string(rounds))
        throw http::Refusal("The number of rounds does not match the rules.");
    if (form.has("numPlayers") && form.get("numPlayers") != "2")
        throw http::Refusal("A game has two players.");
    for (const char* unused : { "player3", "player4" }) {
        if (!form.get(unused).empty())
            throw http::Refusal("A game has two players.");
    }
    return rules;
}

http::Reply gameCreated()
{
    return { { "result", true }, { "message", "The game was created." } };
}

void acceptInvitation(GameStore& games, Table& invitation, std::uint64_t seed, std::int64_t now)
{
    auto started = server::game::startGame(invitation.record, invitation.rules, seed);
    if (!started)
        throw http::Refusal(started.error());
    // Changed only after startGame succeeded, so a refusal leaves the invitation as it was.
    invitation.game.status = GameStatus::PLAYING;
    invitation.round.seed = seed;
    storeProgress(games, invitation, std::move(started).value(), std::nullopt, now);
}

http::Reply startNewGame(http::RequestContext& context, const std::string& gameID, const std::string& creator,
    const std::string& opponent, const std::string& rules, const SeedSource& seeds)
{
    GameStore games(context.db);
    const std::int64_t now = context.now();
    GameRow game;
    game.gameID = gameID;
    game.creatorID = creator;
    game.invitedID = opponent;
    game.scoringData = rules;
    server::game::ScoringRules parsed = rulesOf(game);
    game.rounds = parsed.rounds();
    game.createdAt = now;
    game.lastPlayedAt = now;
    server::game::Game invitation = server::game::newInvitation(gameID, creator, opponent);
    // Round 1 gets a seed already, but acceptInvitation replaces it when the cards are dealt.
    RoundRow first { 1, seeds(), invitation.serialize(), {}, {} };
    games.insertGame(game, first);
    // Must come before the moves below, which empty `game` and `parsed`.
    social::Standings(context.db).gameCreated(sidesOf(game, parsed), now);
    if (isComputer(opponent)) {
        Table table { std::move(game), std::move(first), std::move(invitation), std::move(parsed), {}, {} };
        acceptInvitation(games, table, seeds(), now);
    }
    return gameCreated();
}

}
