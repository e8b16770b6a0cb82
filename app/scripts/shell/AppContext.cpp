#include "app/scripts/shell/AppContext.h"

#include "app/scripts/shell/RememberedLogin.h"
#include "platform/Runtime.h"

namespace app {

AppContext::AppContext(platform::Runtime& runtime, AppConfig config)
    : m_runtime(runtime)
    , m_config(std::move(config))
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

void AppContext::forgetLoginAndSession()
{
    m_state.m_session.reset();
    RememberedLoginStore(m_runtime.protectedStorage(), m_runtime.documents()).forget();
    SaveToFile guest(m_runtime.documents(), GUEST_FILE);
    nlohmann::json record = guest.get();
    if (record.erase("session") > 0)
        guest.save(record);
}

}
