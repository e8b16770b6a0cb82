#include "server/play/PlayScripts.h"

namespace play {

void addPlayScripts(http::ScriptTable& scripts, SeedSource seeds)
{
    auto seeded = [seeds](http::Reply (*handler)(const http::Form&, http::RequestContext&, const SeedSource&)) {
        return [seeds, handler](const http::Form& form, http::RequestContext& context) {
            return handler(form, context, seeds);
        };
    };
    scripts["createGame.php"] = seeded(createGame);
    scripts["requestRandomGame.php"] = seeded(requestRandomGame);
    scripts["confirmPlayer.php"] = seeded(confirmPlayer);
    scripts["declineGame.php"] = declineGame;
    scripts["isItMyTurn.php"] = isItMyTurn;
    scripts["updateRound.php"] = updateRound;
    scripts["dealNewRound.php"] = seeded(dealNewRound);
    scripts["incrementRound.php"] = incrementRound;
    scripts["getListOfGames.php"] = getListOfGames;
    scripts["getGames.php"] = getGames;
    scripts["getYourTurnGames.php"] = getYourTurnGames;
    scripts["getAliases.php"] = getAliases;
}

}
