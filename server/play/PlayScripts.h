#pragma once
// The game scripts, one handler each, and their entries for the script table.

#include "server/http/Form.h"
#include "server/http/Reply.h"
#include "server/http/RequestContext.h"
#include "server/http/Script.h"
#include "server/play/RecordViews.h"
#include "server/play/Seeds.h"

#include <memory>

namespace play {

http::Reply createGame(const http::Form& form, http::RequestContext& context, const SeedSource& seeds);
http::Reply requestRandomGame(const http::Form& form, http::RequestContext& context, const SeedSource& seeds);
http::Reply confirmPlayer(const http::Form& form, http::RequestContext& context, const SeedSource& seeds);
http::Reply declineGame(const http::Form& form, http::RequestContext& context);
http::Reply isItMyTurn(const http::Form& form, http::RequestContext& context);
http::Reply updateRound(const http::Form& form, http::RequestContext& context);
http::Reply dealNewRound(const http::Form& form, http::RequestContext& context, const SeedSource& seeds);
http::Reply incrementRound(const http::Form& form, http::RequestContext& context);
http::Reply getListOfGames(const http::Form& form, http::RequestContext& context, RecordViews& views);
http::Reply getGames(const http::Form& form, http::RequestContext& context, RecordViews& views);
http::Reply getYourTurnGames(const http::Form& form, http::RequestContext& context, RecordViews& views);
http::Reply getAliases(const http::Form& form, http::RequestContext& context);

using SeededHandler = http::Reply (*)(const http::Form&, http::RequestContext&, const SeedSource&);

// A handler that deals or draws, bound to its source of seeds.
http::ScriptHandler withSeeds(SeededHandler handler, SeedSource seeds = systemSeed);

using ListHandler = http::Reply (*)(const http::Form&, http::RequestContext&, RecordViews&);

// A games list bound to the views the server's lists share.
http::ScriptHandler withViews(ListHandler handler, std::shared_ptr<RecordViews> views);

// Sets the scripts above under their names ("createGame.php" ...), decks seeded from `seeds`.
void addPlayScripts(http::ScriptTable& scripts, SeedSource seeds = systemSeed);
// Sets the game-history page ("GetHistory.php").
void addPlayPages(http::PageTable& pages);

}
