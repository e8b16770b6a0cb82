#pragma once
// The `chat` value of the games-list and round-state replies: player id -> unread messages from that
// player, or the text "null" when there are none.

#include "server/http/Reply.h"
#include "server/store/Database.h"

#include <string>

namespace play {

http::Reply unreadChatCounts(store::Database& db, const std::string& playerID);

}
