#pragma once
// The games lists: one summary per game of the player, and the names and avatars of its players.

#include "server/http/Reply.h"
#include "server/play/GameStore.h"
#include "server/play/RecordViews.h"
#include "server/store/Database.h"

#include <string>
#include <vector>

namespace play {

enum class ListKind {
    ALL, // every game but declined invitations
    NEXT_GAMES, // the games that await the player: its turn, a round to deal, a finished game not moved on from
    YOUR_TURN, // the next games and the open invitations to the player
};

// The player's games of that kind as `GameSummary` objects, the latest played first; the records'
// views are taken from and kept in `views`.
http::Reply gameSummaries(store::Database& db, RecordViews& views, const std::string& playerID, ListKind kind);

// Player id -> {alias, avatar} of the player and every opponent of the player's games.
http::Reply aliasMap(store::Database& db, const std::string& playerID);

// UTC "YYYY-MM-DD HH:MM:SS", which orders by time when compared as text.
std::string dateText(std::int64_t unixSeconds);

}
