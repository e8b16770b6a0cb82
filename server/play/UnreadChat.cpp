/*
 * Passes on the unread counts per sender, replacing an empty object with the string "null", not a
 * JSON null.
 */
#include "server/play/UnreadChat.h"

#include "server/social/ChatStore.h"

namespace play {

http::Reply unreadChatCounts(store::Database& db, const std::string& playerID)
{
    http::Reply counts = social::ChatStore(db).unreadCounts(playerID);
    if (counts.empty())
        return "null";
    return counts;
}

}
