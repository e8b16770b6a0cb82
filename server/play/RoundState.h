#pragma once
// The round-state reply: one round of one game as one player may see it.

#include "server/http/Reply.h"
#include "server/play/GameFlow.h"
#include "server/store/Database.h"

#include <string>

namespace play {

// gameData (the player's view), scoringData (as created), aliases, chat and, once the round is
// scored, scoreDetail. Built from the table as read or written, so it needs no transaction.
http::Reply roundState(store::Database& db, const Table& table, const std::string& viewer);

}
