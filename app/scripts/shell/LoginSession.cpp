#include "app/scripts/shell/LoginSession.h"

#include "app/scripts/shell/GuestLogin.h"
#include "app/scripts/shell/RememberedLogin.h"
#include "app/scripts/shell/State.h"
#include "app/scripts/shell/Urlencode.h"
#include "platform/Runtime.h"

namespace app {

LoginSession::LoginSession(platform::Runtime& runtime, State& state)
    : m_runtime(runtime)
    , m_state(state)
{
}

bool LoginSession::restoreRemembered()
{
    m_state.m_remember = SaveToFile(m_runtime.documents(), REMEMBER_FILE);
    std::optional<RememberedLogin> login = RememberedLoginStore(m_runtime.protectedStorage(), m_runtime.documents()).read();
    // A record without a session (an earlier version's) is logged in again by the login screen.
    if (!login || !login->session || !signIn(login->remember, login->session))
        return false;
    m_state.m_email = login->email;
    return true;
}

bool LoginSession::signIn(
    const std::string& playerID, const std::optional<std::string>& session, const std::optional<std::string>& email)
{
    std::optional<SaveToFile> settings = SaveToFile::forPlayer(m_runtime.documents(), playerID);
    if (!settings) {
        m_runtime.log().warn("a login named a player id that no settings file can bear");
        return false;
    }
    m_state.m_playerID = playerID;
    m_state.m_settings = std::move(settings);
    m_state.m_session = session;
    if (email)
        m_state.m_email = email;
    return true;
}

void LoginSession::dropSession()
{
    m_state.m_session.reset();
}

bool LoginSession::remember(const std::string& digest)
{
    RememberedLoginStore store(m_runtime.protectedStorage(), m_runtime.documents());
    if (store.write({ m_state.m_playerID.value_or(""), digest, m_state.m_email, m_state.m_session }))
        return true;
    m_runtime.log().warn("the remembered login could not be stored");
    return false;
}

void LoginSession::takeGuestSession(const std::optional<std::string>& session)
{
    m_state.m_session = session;
    GuestLoginStore store(m_runtime.protectedStorage(), m_runtime.documents());
    std::optional<GuestLogin> guest = store.read();
    if (!session || !guest)
        return;
    guest->session = session;
    if (!store.write(*guest))
        m_runtime.log().warn("the guest's session could not be stored");
}

bool LoginSession::forget()
{
    bool wasIn = m_state.m_session || !m_state.m_playerID.value_or("").empty();
    m_state.m_session.reset();
    m_state.m_playerID.reset();
    m_state.m_email.reset();
    RememberedLoginStore(m_runtime.protectedStorage(), m_runtime.documents()).forget();
    GuestLoginStore(m_runtime.protectedStorage(), m_runtime.documents()).forgetSession();
    return wasIn;
}

void LoginSession::logout()
{
    // The server ends the session too; whatever it answers, or if it never does, the device logs out.
    if (m_state.m_session) {
        FormBody body;
        body.add("key", m_state.m_key).add("version", m_state.m_version).add("session", *m_state.m_session);
        m_runtime.post(m_state.m_url + "/logout.php", body.text(), {}, platform::Lifetime::App);
    }
    forget();
}

}
