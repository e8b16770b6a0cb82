#include "server/play/UnreadChat.h"

namespace play {

// The chat tables come with the chat scripts; until then nobody has unread messages.
http::Reply unreadChatCounts(store::Database&, const std::string&)
{
    return "null";
}

}
