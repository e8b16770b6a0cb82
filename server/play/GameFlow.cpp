#include "server/play/GameFlow.h"

#include "server/game/ComputerPlayer.h"
#include "server/http/Reply.h"
#include "server/store/Migrations.h"

#include <algorithm>

namespace play {

using server::game::Game;

bool isComputer(const std::string& playerID) { return playerID == store::COMPUTER_PLAYER_ID; }

GameRow requireGameOf(GameStore& games, const http::Form& form, const std::string& caller)
{
    const std::string& gameID = form.get("gameID");
    if (gameID.empty())
        throw http::Refusal("The game id is missing.");
    std::optional<GameRow> game = games.findGame(gameID);
    if (!game)
        throw http::Refusal("This game does not exist.");
    if (!game->hasPlayer(caller))
        throw http::Refusal::relogin();
    return *game;
}

int requireRound(const http::Form& form, const std::string& field)
{
    const std::string& text = form.get(field);
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        throw http::Refusal("The round is not a whole number.");
    const int round = std::stoi(text);
    if (round < 1)
        throw http::Refusal("There is no round " + text + ".");
    return round;
}

server::game::ScoringRules rulesOf(const GameRow& game)
{
    auto rules = server::game::ScoringRules::read(game.scoringData);
    if (!rules)
        throw store::DatabaseError("the stored rules of a game do not read");
    return std::move(rules).value();
}

Game recordOf(const RoundRow& round)
{
    auto record = Game::unserialize(round.gameData);
    if (!record)
        throw store::DatabaseError("a stored round record does not read");
    return std::move(record).value();
}

RoundRow requireRoundRow(GameStore& games, const GameRow& game, int round)
{
    std::optional<RoundRow> row = games.findRound(game.gameID, round);
    if (!row)
        throw store::DatabaseError("a round of a game is missing");
    return *row;
}

void storeProgress(GameStore& games, GameRow& game, RoundRow round, const Game& record,
    const std::optional<server::game::RoundScores>& scores, std::int64_t now)
{
    round.gameData = record.serialize();
    if (scores) {
        round.scoreDetail = server::game::scoreDetailText(*scores);
        // The zero scores of a round cut short by a give-up were never played, so no board counts them.
        if (!record.hasQuit())
            round.scoredAt = now;
    }
    games.saveRound(game.gameID, round);
    game.currentRound = std::max(game.currentRound, record.round());
    game.lastPlayedAt = now;
    if (record.state() == server::game::GAME_DONE && game.status != GameStatus::FINISHED) {
        game.status = GameStatus::FINISHED;
        game.winner = record.m_winner;
        game.finishedAt = now;
    }
    games.updateGame(game);
}

void letComputerPlay(GameStore& games, GameRow& game, RoundRow& round, std::int64_t now)
{
    const std::string computer = store::COMPUTER_PLAYER_ID;
    if (!game.hasPlayer(computer))
        return;
    Game record = recordOf(round);
    if (!record.isPlaying() || record.m_whosTurn != computer)
        return;
    server::game::TurnOutcome outcome
        = server::game::playComputerTurns(record, rulesOf(game), round.seed, computer);
    if (outcome.verdict != server::game::TurnVerdict::ACCEPTED)
        throw store::DatabaseError("the computer could not play its turn: " + outcome.message);
    storeProgress(games, game, round, outcome.game, outcome.scores, now);
    games.recordTurn(game.gameID, computer, now);
    round = requireRoundRow(games, game, round.round);
}

}
