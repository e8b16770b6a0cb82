#pragma once
// What the game scripts share: finding the caller's game, reading and storing round records, and
// letting the computer play the turns that fall to it. A script reads its game and round once, as a
// Table, and carries the parsed record and rules through the request. A turn or a deal is read and
// decided outside the writer's place; the write transaction then checks that the game is still as
// read (requireUnchanged) and only writes, so no other writer waits on the reading and deciding.

#include "server/game/Game.h"
#include "server/game/RoundScore.h"
#include "server/game/ScoringRules.h"
#include "server/http/Form.h"
#include "server/http/RequestContext.h"
#include "server/play/GameStore.h"
#include "server/play/Seeds.h"
#include "server/social/Standings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace play {

// One game and one of its rounds as read once: the rows, the round's record and the rules parsed,
// and the players' aliases.
struct Table {
    GameRow game;
    RoundRow round;
    server::game::Game record;
    server::game::ScoringRules rules;
    std::string creatorAlias;
    std::string invitedAlias;
};

// The game named by the form's `gameID`; refused when there is none, and with the log-in refusal
// when the caller is not one of its players.
GameRow requireGameOf(GameStore& games, const http::Form& form, const std::string& caller);
// The same, read with its round `round` (or its current round when `round` is above it).
TableRow requireTableOf(GameStore& games, const http::Form& form, const std::string& caller, int round);
// The game and its round as a Table; the round must exist.
Table tableOf(TableRow row);

// A round number from a form field: a whole number from 1 up, else a refusal with a message.
int requireRound(const http::Form& form, const std::string& field);
// The same without the refusal.
std::optional<int> roundIn(const http::Form& form, const std::string& field);

server::game::ScoringRules rulesOf(const GameRow& game);
server::game::Game recordOf(const RoundRow& round);
// The stored record of a round of the game; the round must exist.
RoundRow requireRoundRow(GameStore& games, const GameRow& game, int round);

// The players and switches the records and boards keep the game under.
social::GameSides sidesOf(const GameRow& game, const server::game::ScoringRules& rules);

// A round's new record with its stored text, made before the writer's place is taken.
struct RecordText {
    server::game::Game record;
    std::string text;
};
RecordText withText(server::game::Game record);

// Stores a round's new record and brings the game's row, the table and the records and boards up
// to date with it: the game's round, its status and winner once it is over, and when it was last played.
void storeProgress(GameStore& games, Table& table, RecordText record,
    const std::optional<server::game::RoundScores>& scores, std::int64_t now);
void storeProgress(GameStore& games, Table& table, server::game::Game record,
    const std::optional<server::game::RoundScores>& scores, std::int64_t now);
// Moves the table on to a new round of the game and stores its first record.
void storeNewRound(GameStore& games, Table& table, RoundRow round, RecordText record, std::int64_t now);

// Inside a write transaction: the game and the table's round are still as the table holds them, as
// read or as written by this request. Otherwise another writer came first, and the request runs
// again from its start on what that writer left (RetryableError).
void requireUnchanged(GameStore& games, const Table& table);

// Stores a turn of `player` that made `record` from the table as read, in one short write that
// goes ahead only if the table is still as read (requireUnchanged), as storeProgress does.
void storeTurn(store::Database& db, Table& table, const std::string& player, RecordText record,
    const std::optional<server::game::RoundScores>& scores, std::int64_t now);

// Plays every turn of the computer's that is due in the table's round and stores them. The search
// runs outside the writer's place, on the table as committed; a short write of its own then stores
// the turns only if the table is still as the search saw it. Call it outside a transaction.
void letComputerPlay(GameStore& games, Table& table, std::int64_t now);

bool isComputer(const std::string& playerID);

}
