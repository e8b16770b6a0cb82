#pragma once
// Every scene of the app, registered by its module's name before start-up sends its first request. It sits
// at the top, beside the entry point: the one place that knows every screen folder.

namespace app {

class AppContext;

void registerScenes(AppContext& context);

}
