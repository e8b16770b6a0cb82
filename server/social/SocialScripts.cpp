#include "server/social/SocialScripts.h"

namespace social {

void addSocialScripts(http::ScriptTable& table)
{
    table["getOpponents.php"] = getOpponents;
    table["browseOpponents.php"] = browseOpponents;
    table["searchOpponents.php"] = searchOpponents;
    table["getChatFriendList.php"] = getChatFriendList;
    table["getChatBetween.php"] = getChatBetween;
    table["createChat.php"] = createChat;
    table["getLeaderboard.php"] = getLeaderboard;
    table["getWeeklyLeaderboard.php"] = getWeeklyLeaderboard;
}

}
