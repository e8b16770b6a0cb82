/*
 * Fills the script and page tables that map a request's script name to its handler. Handlers that
 * need a seed source or the shared record views are wrapped first, so the table can call them with
 * a form and a context alone.
 */
#include "server/play/PlayScripts.h"

#include "server/play/History.h"

namespace play {

http::ScriptHandler withSeeds(SeededHandler handler, SeedSource seeds)
{
    // The closure owns its seed source and passes it by reference for each call, so nothing here
    // refers to the caller's argument after registration.
    return [handler, seeds = std::move(seeds)](const http::Form& form, http::RequestContext& context) {
        return handler(form, context, seeds);
    };
}

void addPlayScripts(http::ScriptTable& scripts, SeedSource seeds)
{
    scripts["createGame.php"] = withSeeds(createGame, seeds);
    scripts["requestRandomGame.php"] = withSeeds(requestRandomGame, seeds);
    scripts["confirmPlayer.php"] = withSeeds(confirmPlayer, seeds);
    scripts["declineGame.php"] = declineGame;
    scripts["isItMyTurn.php"] = isItMyTurn;
    scripts["updateRound.php"] = updateRound;
    scripts["dealNewRound.php"] = withSeeds(dealNewRound, seeds);
    scripts["incrementRound.php"] = incrementRound;
    // One instance goes to the three lists, so they share its capacity and what it keeps.
    const auto views = std::make_shared<RecordViews>();
    scripts["getListOfGames.php"] = withViews(getListOfGames, views);
    scripts["getGames.php"] = withViews(getGames, views);
    scripts["getYourTurnGames.php"] = withViews(getYourTurnGames, views);
    scripts["getAliases.php"] = getAliases;
}

void addPlayPages(http::PageTable& pages)
{
    pages["GetHistory.php"] = historyPage;
}

}
