/*
 * Fills the runtime's scene manager with one factory per scene name, so that a scene change by
 * name can build the matching screen. No screen is constructed here: each lambda waits until it is
 * called and then makes a shared screen around the same AppContext. That context is what the
 * screens have in common; the help pages are also given their page number. A scene has to be
 * registered here before gotoScene can usefully ask for its name.
 */
#include "app/SceneList.h"

#include "app/scripts/lobby/CreateGame1.h"
#include "app/scripts/lobby/CreateGame2.h"
#include "app/scripts/lobby/CreateGame3.h"
#include "app/scripts/lobby/CreateGameSelectOpponent.h"
#include "app/scripts/lobby/ListOfGames.h"
#include "app/scripts/lobby/SaveScoringRules.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/ChangePassword.h"
#include "app/scripts/shell/ChooseAvatar.h"
#include "app/scripts/shell/CreateLogin.h"
#include "app/scripts/shell/CreateLogin2.h"
#include "app/scripts/shell/Login.h"
#include "app/scripts/shell/ResetPassword.h"
#include "app/scripts/table/GameScreen1.h"
#include "app/scripts/side/About.h"
#include "app/scripts/side/ChatList.h"
#include "app/scripts/side/ChatWindow.h"
#include "app/scripts/side/Help.h"
#include "app/scripts/side/LeaderBoardChoice.h"
#include "app/scripts/side/LeaderBoards.h"
#include "app/scripts/side/SettingsDisplay.h"
#include "platform/Runtime.h"

namespace app {

// The factories hold a reference to the context, not a copy, so it must stay alive for as long as
// the scene manager may call them.
void registerScenes(AppContext& context)
{
    platform::SceneManager& scenes = context.runtime().scenes();
    scenes.registerScene(LOGIN_SCENE, [&context] { return std::make_shared<Login>(context); });
    scenes.registerScene(CREATE_LOGIN_SCENE, [&context] { return std::make_shared<CreateLogin>(context); });
    scenes.registerScene(CHOOSE_AVATAR_SCENE, [&context] { return std::make_shared<ChooseAvatar>(context); });
    scenes.registerScene(CREATE_LOGIN2_SCENE, [&context] { return std::make_shared<CreateLogin2>(context); });
    scenes.registerScene(RESET_PASSWORD_SCENE, [&context] { return std::make_shared<ResetPassword>(context); });
    scenes.registerScene(CHANGE_PASSWORD_SCENE, [&context] { return std::make_shared<ChangePassword>(context); });
    scenes.registerScene(LIST_OF_GAMES_SCENE, [&context] { return std::make_shared<ListOfGames>(context); });
    scenes.registerScene(CREATE_GAME_SELECT_OPPONENT_SCENE, [&context] { return std::make_shared<CreateGameSelectOpponent>(context); });
    scenes.registerScene(CREATE_GAME3_SCENE, [&context] { return std::make_shared<CreateGame3>(context); });
    scenes.registerScene(CHAT_LIST_SCENE, [&context] { return std::make_shared<ChatList>(context); });
    scenes.registerScene(CHAT_WINDOW_SCENE, [&context] { return std::make_shared<ChatWindow>(context); });
    scenes.registerScene(LEADERBOARD_CHOICE_SCENE, [&context] { return std::make_shared<LeaderBoardChoice>(context); });
    scenes.registerScene(LEADERBOARDS_SCENE, [&context] { return std::make_shared<LeaderBoards>(context); });
    scenes.registerScene(SETTINGS_DISPLAY_SCENE, [&context] { return std::make_shared<SettingsDisplay>(context); });
    scenes.registerScene(ABOUT_SCENE, [&context] { return std::make_shared<About>(context); });
    // One Help class serves all the help pages, numbered from 1 to HELP_PAGES inclusive: with
    // three pages the loop would register helpSceneName(1), helpSceneName(2) and helpSceneName(3).
    // The page is captured by value because the loop variable ends with the loop, and a factory
    // called later would read a dangling reference. The context can be captured by reference
    // because it belongs to the caller.
    for (int page = 1; page <= HELP_PAGES; ++page)
        scenes.registerScene(helpSceneName(page), [&context, page] { return std::make_shared<Help>(context, page); });
    scenes.registerScene(GAME_SCREEN_SCENE, [&context] { return std::make_shared<GameScreen1>(context); });
    scenes.registerScene(CREATE_GAME1_SCENE, [&context] { return std::make_shared<CreateGame1>(context); });
    scenes.registerScene(CREATE_GAME2_SCENE, [&context] { return std::make_shared<CreateGame2>(context); });
    scenes.registerScene(SAVE_SCORING_RULES_SCENE, [&context] { return std::make_shared<SaveScoringRules>(context); });
}

}
