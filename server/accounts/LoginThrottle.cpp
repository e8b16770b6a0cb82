#include "server/accounts/LoginThrottle.h"

#include "server/accounts/Crypto.h"
#include "server/accounts/FieldChecks.h"

namespace accounts {

namespace {

constexpr std::int64_t WINDOW = 15 * 60;
// Many players may share one client address (a home or a mobile network), so it may fail more often.
constexpr int FAILURES_PER_EMAIL = 5;
constexpr int FAILURES_PER_PEER = 20;

// Seconds until fewer than `limit` failures of the subject lie in the window, or nothing when they already do.
std::optional<std::int64_t> waitFor(store::Database& db, const std::string& subject, int limit, std::int64_t now)
{
    auto statement = db.query("SELECT failed_at FROM login_failures WHERE subject = ? AND failed_at > ? "
                              "ORDER BY failed_at DESC LIMIT 1 OFFSET ?",
        subject, now - WINDOW, limit - 1);
    if (!statement.step())
        return std::nullopt;
    return statement.integer(0) + WINDOW - now;
}

std::string minutesText(std::int64_t seconds)
{
    const std::int64_t minutes = (seconds + 59) / 60;
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

}

LoginThrottle::LoginThrottle(http::RequestContext& context, std::string_view email)
    : m_db(context.db)
    , m_now(context.now())
    , m_emailSubject("email:" + sha256Hex(emailKey(email)))
{
    if (!context.peer.empty())
        m_peerSubject = "peer:" + sha256Hex(context.peer);
}

std::optional<std::string> LoginThrottle::begin()
{
    store::Transaction transaction(m_db);
    // Guesses sent at once count one after the other (PostgreSQL; see lockName).
    m_db.lockName(m_emailSubject);
    if (m_peerSubject)
        m_db.lockName(*m_peerSubject);
    m_db.query("DELETE FROM login_failures WHERE failed_at <= ?", m_now - WINDOW).run();
    if (auto wait = waitFor(m_db, m_emailSubject, FAILURES_PER_EMAIL, m_now))
        return "Too many wrong passwords were tried for this address.  Please try again in " + minutesText(*wait) + ".";
    if (m_peerSubject) {
        if (auto wait = waitFor(m_db, *m_peerSubject, FAILURES_PER_PEER, m_now))
            return "Too many wrong passwords were tried from your network.  Please try again in " + minutesText(*wait) + ".";
    }
    m_attemptID = randomHex(16);
    for (const std::string* subject : { &m_emailSubject, m_peerSubject ? &*m_peerSubject : nullptr }) {
        if (subject)
            m_db.query("INSERT INTO login_failures (attempt_id, subject, failed_at) VALUES (?, ?, ?)", m_attemptID, *subject, m_now)
                .run();
    }
    transaction.commit();
    return std::nullopt;
}

void LoginThrottle::succeeded()
{
    if (!m_attemptID.empty())
        m_db.query("DELETE FROM login_failures WHERE attempt_id = ?", m_attemptID).run();
}

}
