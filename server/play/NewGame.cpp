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
    if (gameID.size() <= creator.size() || gameID.compare(gameID.size() - creator.size(), creator.size(), creator) != 0)
        return refusal;
    const std::string time = gameID.substr(0, gameID.size() - creator.size());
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
    const int rounds = server::game::ScoringRules::read(rules)->rounds();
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

void acceptInvitation(GameStore& games, GameRow& game, std::uint64_t seed, std::int64_t now)
{
    RoundRow first = requireRoundRow(games, game, 1);
    auto started = server::game::startGame(recordOf(first), rulesOf(game), seed);
    if (!started)
        throw http::Refusal(started.error());
    game.status = GameStatus::PLAYING;
    first.seed = seed;
    storeProgress(games, game, first, started.value(), std::nullopt, now);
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
    game.rounds = rulesOf(game).rounds();
    game.createdAt = now;
    game.lastPlayedAt = now;
    RoundRow first { 1, seeds(), server::game::newInvitation(gameID, creator, opponent).serialize(), {}, {} };
    games.insertGame(game, first);
    if (isComputer(opponent))
        acceptInvitation(games, game, seeds(), now);
    return gameCreated();
}

}
