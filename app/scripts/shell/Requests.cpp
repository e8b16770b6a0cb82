#include "app/scripts/shell/Requests.h"

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/Screen.h"
#include "platform/Runtime.h"

#include <nlohmann/json.hpp>

namespace app {

struct Requests::Call {
    std::string url;
    std::string body;
    ReplyListener listener;
    std::function<void()> onFailure;
    std::function<void()> afterAlert;
    ConnectionAlert connectionAlert { ConnectionAlert::Own };
    // The session the request went with: a refusal of an earlier session says nothing of the current one.
    std::optional<std::string> session;
    int resends { 0 };
};

Requests::Requests(AppContext& context)
    : m_context(context)
{
}

std::string Requests::bodyText(const std::optional<RequestParams>& params) const
{
    if (!params || !params->body)
        return {};
    FormBody body = *params->body;
    const std::optional<std::string>& session = m_context.state().m_session;
    if (session && !body.has("session"))
        body.add("session", *session);
    return body.text();
}

void Requests::requestWithRetry(const std::string& url, RequestMethod, ReplyListener listener,
    std::optional<RequestParams> params)
{
    auto call = std::make_shared<Call>();
    call->url = url;
    call->body = bodyText(params);
    call->session = m_context.state().m_session;
    platform::Lifetime lifetime = params ? params->listenerLifetime : platform::Lifetime::Drawing;
    if (params)
        call->connectionAlert = params->connectionAlert;
    if (listener)
        call->listener = platform::boundToVisit(m_context.runtime().ownerFor(lifetime), std::move(listener));
    if (params && params->onFailure)
        call->onFailure = platform::boundToVisit(m_context.runtime().ownerFor(lifetime), std::move(params->onFailure));
    if (params && params->afterAlert)
        call->afterAlert = platform::boundToVisit(m_context.runtime().ownerFor(lifetime), std::move(params->afterAlert));
    send(call);
}

// Every attempt outlives the screen that asked, so the resends and the final alert go on after it is left.
void Requests::send(const std::shared_ptr<Call>& call)
{
    m_context.runtime().post(
        call->url, call->body, [this, call](const platform::HttpReply& reply) { onAttempt(call, reply); },
        platform::Lifetime::App);
}

void Requests::onAttempt(const std::shared_ptr<Call>& call, const platform::HttpReply& reply)
{
    if (reply.isError) {
        if (call->resends < REQUEST_ATTEMPTS - 1) {
            ++call->resends;
            send(call);
            return;
        }
        if (call->onFailure)
            call->onFailure();
        showConnectionAlert(call->connectionAlert, call->afterAlert);
        return;
    }
    if (handleRelogin(*call, reply))
        return;
    if (call->listener)
        call->listener(reply);
}

void Requests::showConnectionAlert(ConnectionAlert kind, std::function<void()> afterAlert)
{
    platform::Runtime& runtime = m_context.runtime();
    auto scene = std::dynamic_pointer_cast<Screen>(runtime.scenes().getScene(runtime.scenes().currentSceneName()));
    if (scene && scene->listHelper())
        scene->listHelper()->stopSpinner();
    // Starting without a network fails start-up's request and the push registration's together: one alert.
    std::shared_ptr<ShownAlert> alert;
    for (const std::shared_ptr<ShownAlert>& shown : m_connectionAlerts) {
        if (kind == ConnectionAlert::SharedWhileShown || !shown->isOwned) {
            alert = shown;
            break;
        }
    }
    bool isNew = !alert;
    if (isNew) {
        alert = std::make_shared<ShownAlert>();
        m_connectionAlerts.push_back(alert);
    }
    alert->isOwned = alert->isOwned || kind == ConnectionAlert::Own;
    if (afterAlert)
        alert->afterAlert.push_back(std::move(afterAlert));
    if (!isNew)
        return;
    runtime.showAlert(CONNECTION_ALERT_TITLE, CONNECTION_ALERT_TEXT, { "OK" }, [this, alert](const platform::AlertResult&) {
        std::erase(m_connectionAlerts, alert);
        for (auto& run : alert->afterAlert)
            run();
    });
}

bool Requests::handleRelogin(const Call& call, const platform::HttpReply& reply)
{
    nlohmann::json parsed = nlohmann::json::parse(reply.body, nullptr, false);
    if (!parsed.is_object() || parsed.value("relogin", nlohmann::json()) != true)
        return false;
    // A refusal of a session given up since changes nothing.
    if (call.session != m_context.state().m_session)
        return true;
    // Several requests refused together lead to the login scene once. A screen entered with nobody logged in
    // (the back key on the login screen runs the last Back button's action) is led back to it as well.
    platform::Runtime& runtime = m_context.runtime();
    if (!m_context.session().forget() && runtime.scenes().currentSceneName() == LOGIN_SCENE)
        return true;
    std::string message = RELOGIN_MESSAGE;
    auto found = parsed.find("message");
    if (found != parsed.end() && found->is_string() && !found->get<std::string>().empty())
        message = found->get<std::string>();
    runtime.log().info("the game server asked for a new login");
    runtime.gotoScene(LOGIN_SCENE, platform::SceneOptions { .params = { { "message", message } } });
    return true;
}

}
