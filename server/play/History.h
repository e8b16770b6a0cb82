#pragma once
// The game-history page: a sign-in form; a correct sign-in downloads the player's finished games as CSV.

#include "server/http/Script.h"
#include "server/store/Database.h"

#include <string>

namespace play {

// GET shows the form; POST with `email` and `password` (as typed) answers the CSV or the form again
// with the reason.
http::Page historyPage(const http::PageRequest& request, http::RequestContext& context);

// One line per finished game of the player, the latest first, under a line of column names.
std::string historyCsv(store::Database& db, const std::string& playerID);

}
