#pragma once
// The scripts of opponents, chat and leaderboards, each answering one request of its name.

#include "server/http/Script.h"

namespace social {

http::Reply getOpponents(const http::Form& form, http::RequestContext& context);
http::Reply browseOpponents(const http::Form& form, http::RequestContext& context);
http::Reply searchOpponents(const http::Form& form, http::RequestContext& context);
http::Reply getChatFriendList(const http::Form& form, http::RequestContext& context);
http::Reply getChatBetween(const http::Form& form, http::RequestContext& context);
http::Reply createChat(const http::Form& form, http::RequestContext& context);
http::Reply getLeaderboard(const http::Form& form, http::RequestContext& context);
http::Reply getWeeklyLeaderboard(const http::Form& form, http::RequestContext& context);

// Adds every script above under its name ("getOpponents.php", ...).
void addSocialScripts(http::ScriptTable& table);

}
