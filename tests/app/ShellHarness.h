#pragma once
// Boots the real app offscreen on the manual clock and the scripted transport, with start-up's analytics
// calls recorded.

#include "app/config/AppConfig.h"
#include "app/scripts/shell/StartUp.h"
#include "platform/Runtime.h"
#include "platform/TestDriver.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace shelltest {

inline constexpr const char* BASE_URL = "http://127.0.0.1:8421/tarrowind";

struct Boot {
    std::string device { "phone" };
    // Runs before start-up: extra scenes, files on the device.
    std::function<void(app::AppContext&)> before {};
    // Runs right after start-up, before any event is handled: stand-ins for scenes start-up registered.
    std::function<void(app::AppContext&)> after {};
    // Answers requests that nothing was queued for; unanswered when it gives nothing.
    std::function<std::optional<platform::HttpReply>(const platform::HttpRequest&)> responder {};
    bool runStartUp { true };
};

class ShellHarness {
public:
    explicit ShellHarness(Boot boot = {})
    {
        platform::DriverOptions options;
        options.device = boot.device;
        m_http = std::make_shared<platform::ScriptedHttpClient>();
        if (boot.responder)
            m_http->setResponder(boot.responder);
        options.http = m_http;
        options.startUp = [this, boot](platform::Runtime& runtime) {
            app::AppConfig config = app::defaultConfig();
            config.m_baseUrl = BASE_URL;
            app::StartUpHooks hooks;
            hooks.makeAnalytics = [this] {
                auto analytics = std::make_unique<app::RecordingAnalytics>();
                m_analytics = analytics.get();
                return analytics;
            };
            m_startUp = std::make_unique<app::StartUp>(runtime, config, hooks);
            if (boot.before)
                boot.before(m_startUp->context());
            if (boot.runStartUp)
                m_startUp->run();
            if (boot.after)
                boot.after(m_startUp->context());
        };
        m_driver = std::make_unique<platform::TestDriver>(options);
    }

    platform::TestDriver& driver() { return *m_driver; }
    platform::Runtime& runtime() { return m_driver->runtime(); }
    platform::ScriptedHttpClient& http() { return *m_http; }
    app::StartUp& startUp() { return *m_startUp; }
    app::AppContext& context() { return m_startUp->context(); }
    app::State& state() { return m_startUp->context().state(); }
    const app::RecordingAnalytics& analytics() const { return *m_analytics; }

    // Lets queued work run without moving the clock far.
    void settle()
    {
        for (int turn = 0; turn < 50 && m_driver->runtime().runOnce(); ++turn) { }
    }

    size_t requestsTo(const std::string& url) const
    {
        size_t count = 0;
        for (const auto& request : m_driver->requests())
            count += request.url == url ? 1 : 0;
        return count;
    }

private:
    // Declared first so it outlives the runtime: the runtime's listeners point into it.
    std::unique_ptr<app::StartUp> m_startUp;
    app::RecordingAnalytics* m_analytics { nullptr };
    std::shared_ptr<platform::ScriptedHttpClient> m_http;
    std::unique_ptr<platform::TestDriver> m_driver;
};

}

namespace shelltest {

// Every object in a tree, the root included: what a redraw must leave as it found it.
inline size_t countObjects(const platform::DisplayObject& object)
{
    size_t count = 1;
    if (auto* group = dynamic_cast<const platform::Group*>(&object))
        for (const auto& child : group->children())
            count += countObjects(*child);
    return count;
}

inline platform::HttpReply reply(std::string body, int status = 200)
{
    platform::HttpReply answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

inline platform::HttpReply failure()
{
    platform::HttpReply answer;
    answer.isError = true;
    answer.errorMessage = "no network";
    return answer;
}

}
