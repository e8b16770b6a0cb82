/*
 * Changes the login fields of the shared state and keeps the stored copies in step with them.
 * Entries pass through signIn, which opens the player's settings file before it touches any field.
 * Storing a login comes after that, since remember reads the fields signIn has set.
 */
#include "app/scripts/shell/LoginSession.h"

#include "app/scripts/shell/RememberedLogin.h"
#include "app/scripts/shell/State.h"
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
    // The record's `remember` field holds the player id.
    if (!login || !signIn(login->remember, login->session))
        return false;
    m_state.m_email = login->email;
    return true;
}

bool LoginSession::signIn(
    const std::string& playerID, const std::optional<std::string>& session, const std::optional<std::string>& email)
{
    // Opened into a local first, so a refused id leaves the previous player fully in place.
    std::optional<SaveToFile> settings = SaveToFile::forPlayer(m_runtime.documents(), playerID);
    if (!settings) {
        m_runtime.log().warn("a login named a player id that no settings file can bear");
        return false;
    }
    m_state.m_playerID = playerID;
    m_state.m_settings = std::move(settings);
    m_state.m_session = session;
    // A sign-in without an e-mail keeps the one already in the state.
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
    // Without a session the current one is cleared, but the guest file is left alone.
    if (session && m_state.m_guest && !m_state.m_guest->saveSetting("session", *session))
        m_runtime.log().warn("the guest's session could not be stored");
}

void LoginSession::forget()
{
    m_state.m_session.reset();
    RememberedLoginStore(m_runtime.protectedStorage(), m_runtime.documents()).forget();
    SaveToFile guest(m_runtime.documents(), GUEST_FILE);
    nlohmann::json record = guest.get();
    // Only the session is erased, so the guest's other fields survive; the file is rewritten only
    // if there was one to erase.
    if (record.erase("session") > 0)
        guest.save(record);
}

void LoginSession::logout()
{
    forget();
    m_state.m_playerID.reset();
}

}
