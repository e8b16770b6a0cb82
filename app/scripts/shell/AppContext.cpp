/*
 * Builds the shared services around one runtime and one state, and chooses the store id for the
 * rating popup.
 */
#include "app/scripts/shell/AppContext.h"

#include "platform/Runtime.h"

namespace app {

// Members are built in declaration order, so m_state exists before m_session takes it, and
// m_requests receives a context whose m_ids is not built yet.
AppContext::AppContext(platform::Runtime& runtime, AppConfig config)
    : m_runtime(runtime)
    , m_config(std::move(config))
    , m_session(runtime, m_state)
    , m_requests(*this)
    , m_ids([&runtime] { return runtime.nowMs(); })
{
}

void AppContext::rateApp()
{
    if (m_state.m_analytics)
        m_state.m_analytics->track("Rate App");
    bool android = m_runtime.device().platformName == "Android";
    m_runtime.storeRate().showRatePopup(android ? m_config.m_appID : m_config.m_storeID);
}

void AppContext::debugPrint(const std::string& text)
{
    if (m_state.m_testing || m_state.m_debugStatements)
        m_runtime.log().info(text);
}

}
