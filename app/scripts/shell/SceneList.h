#pragma once
// Every scene of the app, registered by its module's name before start-up sends its first request.

namespace app {

class AppContext;

void registerScenes(AppContext& context);

}
