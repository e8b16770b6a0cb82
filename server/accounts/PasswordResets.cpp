/*
 * Keeps a row in password_resets for a request, which serves both as a mark to count by address
 * and as the holder of a hash waiting for use. A row without a hash still counts in countSince but
 * is passed over by pending.
 */
#include "server/accounts/PasswordResets.h"

namespace accounts {

void PasswordResets::record(const std::string& emailKey, const std::optional<std::string>& playerID,
    const std::optional<std::string>& passwordHash, std::int64_t now)
{
    m_db.query("INSERT INTO password_resets (email_key, player_id, password_hash, created_at) VALUES (?, ?, ?, ?)",
            emailKey, playerID, passwordHash, now)
        .run();
}

int PasswordResets::countSince(const std::string& emailKey, std::int64_t since)
{
    auto statement = m_db.query("SELECT COUNT(*) FROM password_resets WHERE email_key = ? AND created_at > ?", emailKey, since);
    return statement.step() ? int(statement.integer(0)) : 0;
}

// The highest reset_id comes first, and cleared rows are filtered out before the limit applies, so
// they take no place among the `newest`.
std::vector<PendingReset> PasswordResets::pending(const std::string& playerID, int newest)
{
    std::vector<PendingReset> resets;
    auto statement = m_db.query("SELECT reset_id, password_hash FROM password_resets "
                                "WHERE player_id = ? AND password_hash IS NOT NULL ORDER BY reset_id DESC LIMIT ?",
        playerID, newest);
    while (statement.step())
        resets.push_back({ statement.integer(0), statement.text(1) });
    return resets;
}

void PasswordResets::clearPending(const std::string& playerID)
{
    m_db.query("UPDATE password_resets SET password_hash = NULL WHERE player_id = ?", playerID).run();
}

}
