#pragma once
// What the game scripts share: finding the caller's game, reading and storing round records, and
// letting the computer play the turns that fall to it. Everything runs inside the request's
// transaction, which took the database's write lock before the game's row was read.

#include "server/game/Game.h"
#include "server/game/RoundScore.h"
#include "server/game/ScoringRules.h"
#include "server/http/Form.h"
#include "server/http/RequestContext.h"
#include "server/play/GameStore.h"
#include "server/play/Seeds.h"

#include <cstdint>
#include <optional>
#include <string>

namespace play {

// The game named by the form's `gameID`; refused when there is none, and with the log-in refusal
// when the caller is not one of its players.
GameRow requireGameOf(GameStore& games, const http::Form& form, const std::string& caller);

// A round number from a form field: a whole number from 1 up, else a refusal with a message.
int requireRound(const http::Form& form, const std::string& field);

server::game::ScoringRules rulesOf(const GameRow& game);
server::game::Game recordOf(const RoundRow& round);
// The stored record of a round of the game; the round must exist.
RoundRow requireRoundRow(GameStore& games, const GameRow& game, int round);

// Stores a round's record after a change and brings the game's row up to date with it: its
// round, its status and winner once it is over, and when it was last played.
void storeProgress(GameStore& games, GameRow& game, RoundRow round, const server::game::Game& record,
    const std::optional<server::game::RoundScores>& scores, std::int64_t now);

// Plays every turn of the computer's that is due in the round, storing each.
void letComputerPlay(GameStore& games, GameRow& game, RoundRow& round, std::int64_t now);

bool isComputer(const std::string& playerID);

}
