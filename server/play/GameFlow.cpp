/*
 * Carries a game from its stored rows to a parsed Table and back. The lookups by form find the
 * rows and turn away callers who are not players, and tableOf parses the record and the rules. New
 * rounds and turns both end in storeProgress, which changes the table along with the rows, so a
 * later step of the same request can compare the two again. Bad input from the caller is thrown as
 * a Refusal, stored data that is absent or unreadable as a DatabaseError.
 */
#include "server/play/GameFlow.h"

#include "server/game/ComputerPlayer.h"
#include "server/http/Reply.h"
#include "server/store/Migrations.h"

#include <algorithm>

namespace play {

using server::game::Game;

namespace {

void requirePlayer(const GameRow& game, const std::string& caller)
{
    if (!game.hasPlayer(caller))
        throw http::Refusal::relogin();
}

const std::string& requireGameID(const http::Form& form)
{
    const std::string& gameID = form.get("gameID");
    if (gameID.empty())
        throw http::Refusal("The game id is missing.");
    return gameID;
}

}

bool isComputer(const std::string& playerID) { return playerID == store::COMPUTER_PLAYER_ID; }

GameRow requireGameOf(GameStore& games, const http::Form& form, const std::string& caller)
{
    std::optional<GameRow> game = games.findGame(requireGameID(form));
    if (!game)
        throw http::Refusal("This game does not exist.");
    requirePlayer(*game, caller);
    return *game;
}

TableRow requireTableOf(GameStore& games, const http::Form& form, const std::string& caller, int round)
{
    std::optional<TableRow> table = games.findTable(requireGameID(form), round);
    if (!table)
        throw http::Refusal("This game does not exist.");
    requirePlayer(table->game, caller);
    return *table;
}

Table tableOf(TableRow row)
{
    if (!row.round)
        throw store::DatabaseError("a round of a game is missing");
    // Record and rules are parsed before the return statement moves away the rows they are read
    // from.
    Game record = recordOf(*row.round);
    server::game::ScoringRules rules = rulesOf(row.game);
    return { std::move(row.game), std::move(*row.round), std::move(record), std::move(rules), std::move(row.creatorAlias),
        std::move(row.invitedAlias) };
}

std::optional<int> roundIn(const http::Form& form, const std::string& field)
{
    const std::string& text = form.get(field);
    // Signs, spaces and other non-digits fail here. The largest text let through, 999999999, fits
    // a 32-bit int, so std::stoi cannot overflow and a caller can still add one to the result.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(text);
}

int requireRound(const http::Form& form, const std::string& field)
{
    const std::optional<int> round = roundIn(form, field);
    if (!round)
        throw http::Refusal("The round is not a whole number.");
    // "0" passes roundIn and is refused here; "-1" has already failed there as not a whole number.
    if (*round < 1)
        throw http::Refusal("There is no round " + form.get(field) + ".");
    return *round;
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

social::GameSides sidesOf(const GameRow& game, const server::game::ScoringRules& rules)
{
    return { game.creatorID, game.invitedID, rules.pineapple(), rules.jokers() };
}

RecordText withText(Game record)
{
    // Serialized before the record is moved into the result.
    std::string text = record.serialize();
    return { std::move(record), std::move(text) };
}

void storeProgress(GameStore& games, Table& table, Game record, const std::optional<server::game::RoundScores>& scores,
    std::int64_t now)
{
    storeProgress(games, table, withText(std::move(record)), scores, now);
}

void storeProgress(GameStore& games, Table& table, RecordText stored,
    const std::optional<server::game::RoundScores>& scores, std::int64_t now)
{
    GameRow& game = table.game;
    RoundRow& round = table.round;
    Game& record = stored.record;
    const social::GameSides sides = sidesOf(game, table.rules);
    social::Standings standings(games.database());
    round.gameData = std::move(stored.text);
    bool scoredNow = false;
    if (scores) {
        round.scoreDetail = server::game::scoreDetailText(*scores);
        // The zero scores of a round cut short by a give-up were never played, so no board counts them.
        scoredNow = !record.hasQuit();
        if (scoredNow)
            round.scoredAt = now;
    }
    games.saveRound(game.gameID, round);
    // The round never moves back: with the game at round 3, a record of round 2 leaves it at 3,
    // and one of round 4 makes it 4.
    game.currentRound = std::max(game.currentRound, record.round());
    game.lastPlayedAt = now;
    // True just for the store that ends the game. A later store on a finished game leaves its
    // winner and finishing time alone and reports no second result to the standings.
    const bool finishedNow = record.state() == server::game::GAME_DONE && game.status != GameStatus::FINISHED;
    if (finishedNow) {
        game.status = GameStatus::FINISHED;
        game.winner = record.m_winner;
        game.finishedAt = now;
    }
    games.updateGame(game);
    standings.gamePlayed(sides, now);
    if (scoredNow)
        standings.roundScored(sides, *scores, now);
    // A game given up before any round was scored counts on no record, so throwaway games pad no board.
    if (finishedNow && game.winner && (!record.hasQuit() || games.hasScoredRound(game.gameID)))
        standings.gameFinished(sides, *game.winner, now);
    // Moved last, because record refers into stored and the state, winner and quit checks above
    // still read it.
    table.record = std::move(record);
}

void storeNewRound(GameStore& games, Table& table, RoundRow round, RecordText record, std::int64_t now)
{
    // The new row goes in first, because storeProgress puts the record's text into table.round and
    // saves that row.
    table.round = std::move(round);
    storeProgress(games, table, std::move(record), std::nullopt, now);
}

void requireUnchanged(GameStore& games, const Table& table)
{
    const std::optional<TableRow> stored = games.findTable(table.game.gameID, table.round.round);
    // Whole rows are compared, so a change to the game's row counts even when the round's row is
    // the same, as when the other player has dealt the next round.
    if (!stored || stored->game != table.game || stored->round != table.round)
        throw store::RetryableError("the game changed while the request was deciding");
}

void storeTurn(store::Database& db, Table& table, const std::string& player, RecordText record,
    const std::optional<server::game::RoundScores>& scores, std::int64_t now)
{
    db.write([&](store::Database& writer) {
        GameStore games(writer);
        requireUnchanged(games, table);
        storeProgress(games, table, std::move(record), scores, now);
        games.recordTurn(table.game.gameID, player, now);
    });
}

void letComputerPlay(GameStore& games, Table& table, std::int64_t now)
{
    const std::string computer = store::COMPUTER_PLAYER_ID;
    if (!table.game.hasPlayer(computer))
        return;
    // Nothing is due once the round is no longer being played or while the other player is to
    // move, so a second call stores nothing.
    if (!table.record.isPlaying() || table.record.m_whosTurn != computer)
        return;
    server::game::TurnOutcome outcome = server::game::playComputerTurns(table.record, table.rules, table.round.seed, computer);
    // The player cannot correct a turn the computer got wrong, so this is not a Refusal. Nothing
    // has been stored at this point.
    if (outcome.verdict != server::game::TurnVerdict::ACCEPTED)
        throw store::DatabaseError("the computer could not play its turn: " + outcome.message);
    storeTurn(games.database(), table, computer, withText(std::move(outcome.game)), outcome.scores, now);
}

}
