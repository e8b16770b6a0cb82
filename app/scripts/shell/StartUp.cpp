/*
 * Brings the app up in a fixed order and then reacts to what the platform reports. The constructor
 * builds the context; run fills its state, counts the visit, picks the platform manager, installs
 * the listeners and asks the game server. A reply leads through the rating prompt to the login
 * scene. The app-long callbacks capture this object and work on that same state, so it must stay
 * alive as long as they can run.
 */
#include "app/scripts/shell/StartUp.h"

#include "app/scripts/shell/Notification.h"
#include "app/scripts/shell/RatePrompt.h"
#include "app/SceneList.h"
#include "app/scripts/shell/SettingsManager.h"
#include "platform/Runtime.h"

namespace app {

StartUp::StartUp(platform::Runtime& runtime, AppConfig config, StartUpHooks hooks)
    : m_runtime(runtime)
    , m_hooks(std::move(hooks))
    , m_context(std::make_unique<AppContext>(runtime, std::move(config)))
{
}

// The analytics object has to be in place before countVisit and the listeners, which use it
// without a check, and m_url before the request that reads it.
void StartUp::run()
{
    registerScenes(*m_context);
    // The seed is in whole seconds, so two starts within the same second draw the same sequence.
    m_runtime.random().seed(static_cast<uint64_t>(m_runtime.clock().nowSeconds()));
    // Every device profile shows the status bar in its default style, and the scene manager discards a
    // scene's view on every change, so neither needs asking for here.
    createState();
    State& state = m_context->state();
    state.m_analytics = m_hooks.makeAnalytics ? m_hooks.makeAnalytics() : std::make_unique<TestAnalytics>();
    state.m_url = m_context->config().m_baseUrl;
    countVisit();
    state.m_manager = choosePlatformManager(m_runtime, m_context->config().m_eulaUrl);
    listenForEvents();
    reachGameServer();
}

// Without an answer there is no screen to go on from, so once the connection alert is answered the
// game server is asked again.
void StartUp::reachGameServer()
{
    m_context->requests().requestWithRetry(m_context->state().m_url, RequestMethod::GET,
        [this](const platform::HttpReply& reply) { onStartupResponse(reply); },
        RequestParams { .listenerLifetime = platform::Lifetime::App, .afterAlert = [this] { reachGameServer(); } });
}

// Player and email start as empty strings, not absent, which is how State tells the time before
// the first login from a logout. The version set here is read by countVisit and the rating prompt.
void StartUp::createState()
{
    State& state = m_context->state();
    const AppConfig& config = m_context->config();
    state.m_playerID = "";
    state.m_email = "";
    state.m_version = config.m_version;
    state.m_appID = config.m_appID;
    state.m_key = config.m_requestKey;
    state.m_testing = false;
    state.m_debugStatements = false;
    state.m_font = APP_FONT_NAME;
    state.m_adManager = std::make_unique<NoAdManager>();
}

void StartUp::countVisit()
{
    Analytics& analytics = *m_context->state().m_analytics;
    analytics.newVisit();
    analytics.track(m_runtime.device().model);
    analytics.track(m_runtime.device().platformName);
    analytics.track("Version " + std::to_string(m_context->state().m_version));
}

// The push listener is in place before registration is asked for, so the registration event cannot be missed.
void StartUp::listenForEvents()
{
    m_runtime.addNotificationListener(
        [this](const platform::NotificationEvent& event) { onNotification(event); }, platform::Lifetime::App);
    m_runtime.push().registerForNotifications();
    m_runtime.addSystemListener(
        [this](const platform::SystemEvent& event) { onSystemEvent(event); }, platform::Lifetime::App);
}

// The reply's content is not read: that one arrived is enough to go on.
void StartUp::onStartupResponse(const platform::HttpReply&)
{
    promptForRating();
    m_runtime.gotoScene(LOGIN_SCENE);
}

void StartUp::promptForRating()
{
    int version = m_context->state().m_version;
    SaveToFile file(m_runtime.documents(), DEVICE_SETTINGS_FILE);
    RatePrompt::Step step = RatePrompt::nextStep(file.get(), version);
    // Saved before the alert is considered, so the count also moves on at a start that shows no
    // alert or whose alert is left unanswered.
    file.saveSetting(RatePrompt::countKey(version), step.newCount);
    if (!step.showAlert)
        return;
    m_context->state().m_analytics->track("Show rate dialog");
    m_runtime.showAlert(RATE_ALERT_TITLE, RATE_ALERT_TEXT, { "Yes", "No" }, [this](const platform::AlertResult& result) {
        if (result.action == platform::AlertAction::Clicked)
            onRateAnswer(result.index);
    });
}

void StartUp::onRateAnswer(int buttonIndex)
{
    const std::string& platformName = m_runtime.device().platformName;
    // The index follows the order of the labels given to showAlert: 0 is "Yes", 1 is "No". Only
    // "Yes" writes the mark for this version, and it does so before rateApp is called.
    if (buttonIndex == 0) {
        SaveToFile(m_runtime.documents(), DEVICE_SETTINGS_FILE)
            .saveSetting(RatePrompt::markKey(m_context->state().m_version), 1);
        m_context->state().m_analytics->track("Yes to rate " + platformName);
        m_context->rateApp();
    } else if (buttonIndex == 1) {
        m_context->state().m_analytics->track("No to rate " + platformName);
    }
}

void StartUp::onSystemEvent(const platform::SystemEvent& event)
{
    State& state = m_context->state();
    switch (event.type) {
    case platform::SystemEventType::Exit:
    case platform::SystemEventType::Suspend:
        if (state.m_manager)
            state.m_manager->removeBack();
        state.m_analytics->endVisit();
        break;
    case platform::SystemEventType::Resume:
    case platform::SystemEventType::Open:
        // Only the list of games is entered again, so that it draws afresh; on another scene a
        // resume changes nothing.
        if (m_runtime.scenes().currentSceneName() == LIST_OF_GAMES_SCENE)
            m_runtime.gotoScene(LIST_OF_GAMES_SCENE);
        break;
    }
}

void StartUp::onNotification(const platform::NotificationEvent& event)
{
    State& state = m_context->state();
    // A registration stores the token in the state before registerDevice is handed the context,
    // and returns early, so pending notifications and the badge are cleared only by the other
    // types.
    if (event.type == platform::NotificationType::RemoteRegistration) {
        state.m_deviceID = event.token;
        state.m_deviceID = m_runtime.push().token();
        Notification().registerDevice(*m_context);
        return;
    }
    m_runtime.push().cancelAllNotifications();
    m_runtime.push().setBadge(0);
}

}
