/*
 * Registers the login scene through a factory that holds `context` by reference, so the context
 * must outlive it.
 */
#include "app/scripts/shell/SceneList.h"

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/Login.h"
#include "platform/Runtime.h"

namespace app {

void registerScenes(AppContext& context)
{
    platform::SceneManager& scenes = context.runtime().scenes();
    scenes.registerScene(LOGIN_SCENE, [&context] { return std::make_shared<Login>(context); });
}

}
