/*
 * Builds the two tables that tie a request name to the function answering it: one for scripts,
 * which return a Reply, and one for pages, which return a Page. Each call builds a new table, so a
 * caller that changes its copy affects no other.
 */
#include "server/http/Scripts.h"

#include "server/accounts/AccountScripts.h"
#include "server/play/History.h"
#include "server/play/PlayScripts.h"
#include "server/social/SocialScripts.h"

namespace http {

// Add each new script here, one line, under its name as the app sends it.
ScriptTable defaultScripts()
{
    // Names are compared with case and must be unique: a map keeps just one of two equal names and
    // reports nothing. The handlers that create, request or confirm a game or deal a round are
    // wrapped in withSeeds(); the others are entered directly.
    return {
        { "login.php", accounts::login },
        { "createLogin.php", accounts::createLogin },
        { "resetPassword.php", accounts::resetPassword },
        { "changePassword.php", accounts::changePassword },
        { "registerDevice.php", accounts::registerDevice },
        { "logout.php", accounts::logout },
        { "createGame.php", play::withSeeds(play::createGame) },
        { "requestRandomGame.php", play::withSeeds(play::requestRandomGame) },
        { "confirmPlayer.php", play::withSeeds(play::confirmPlayer) },
        { "declineGame.php", play::declineGame },
        { "isItMyTurn.php", play::isItMyTurn },
        { "updateRound.php", play::updateRound },
        { "dealNewRound.php", play::withSeeds(play::dealNewRound) },
        { "incrementRound.php", play::incrementRound },
        { "getListOfGames.php", play::getListOfGames },
        { "getGames.php", play::getGames },
        { "getYourTurnGames.php", play::getYourTurnGames },
        { "getAliases.php", play::getAliases },
        { "getOpponents.php", social::getOpponents },
        { "browseOpponents.php", social::browseOpponents },
        { "searchOpponents.php", social::searchOpponents },
        { "getChatFriendList.php", social::getChatFriendList },
        { "getChatBetween.php", social::getChatBetween },
        { "createChat.php", social::createChat },
        { "getLeaderboard.php", social::getLeaderboard },
        { "getWeeklyLeaderboard.php", social::getWeeklyLeaderboard },
    };
}

PageTable defaultPages()
{
    // These need the PageHandler signature, so a script handler cannot simply be moved here.
    return {
        { "confirm.php", accounts::confirmPage },
        { "GetHistory.php", play::historyPage },
    };
}

}
