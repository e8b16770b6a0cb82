#pragma once
// The round-state reply: one round of one game as one player may see it.

#include "server/http/Reply.h"
#include "server/play/GameStore.h"
#include "server/store/Database.h"

#include <string>

namespace play {

// gameData (the player's view), scoringData (as created), aliases, chat and, once the round is
// scored, scoreDetail.
http::Reply roundState(store::Database& db, const GameRow& game, const RoundRow& round, const std::string& viewer);

// Player id -> alias of both players, as a JSON text.
std::string aliasesText(store::Database& db, const GameRow& game);

}
