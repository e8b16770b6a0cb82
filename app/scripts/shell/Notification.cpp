#include "app/scripts/shell/Notification.h"

#include "app/scripts/shell/AppContext.h"
#include "platform/Runtime.h"

namespace app {

void Notification::registerDevice(AppContext& context)
{
    State& state = context.state();
    FormBody body;
    body.add("playerID", state.m_playerID.value_or(""))
        .add("deviceID", state.m_deviceID.value_or("nil"))
        .add("platform", state.m_manager ? state.m_manager->getPlatformID() : 2)
        .add("deviceType", context.runtime().device().model)
        .add("key", state.m_key)
        .add("version", state.m_version)
        .add("appBundle", state.m_appID);
    std::string url = context.scriptUrl("registerDevice.php");
    if (state.m_analytics)
        state.m_analytics->track(url);
    context.requests().requestWithRetry(url, RequestMethod::POST, {}, RequestParams { .body = body });
}

}
