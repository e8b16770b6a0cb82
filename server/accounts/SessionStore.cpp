/*
 * Opens, finds and ends login sessions in the sessions table, where a row is looked up by the hash
 * of its token. The caller passes the time in seconds, and open and playerOf measure disuse
 * against the same limit.
 */
#include "server/accounts/SessionStore.h"

#include "server/accounts/Crypto.h"
#include "server/accounts/FieldChecks.h"

namespace accounts {

namespace {

constexpr size_t TOKEN_BYTES = 32;

}

bool isSessionToken(const std::string& token)
{
    return isLowerHex(token, TOKEN_BYTES * 2);
}

std::string SessionStore::open(const std::string& playerID, std::int64_t now)
{
    // The bound agrees with playerOf: a session idle for exactly the limit has ended in both.
    m_db.query("DELETE FROM sessions WHERE last_used_at <= ?", now - m_idleLimit).run();
    std::string token = randomHex(TOKEN_BYTES);
    m_db.query("INSERT INTO sessions (token_hash, player_id, created_at, last_used_at) VALUES (?, ?, ?, ?)",
            sha256Hex(token), playerID, now, now)
        .run();
    return token;
}

std::optional<std::string> SessionStore::playerOf(const std::string& token, std::int64_t now)
{
    if (!isSessionToken(token))
        return std::nullopt;
    const std::string hash = sha256Hex(token);
    std::string playerID;
    std::int64_t lastUsed = 0;
    {
        // The inner block ends the statement before the UPDATE below runs.
        auto statement = m_db.query("SELECT player_id, last_used_at FROM sessions WHERE token_hash = ?", hash);
        if (!statement.step())
            return std::nullopt;
        playerID = statement.text(0);
        lastUsed = statement.integer(1);
    }
    if (now - lastUsed >= m_idleLimit)
        return std::nullopt;
    // Last use 23 hours ago writes nothing, 25 hours ago writes once. The condition on
    // last_used_at keeps a request with an earlier `now` from moving the time back.
    if (now - lastUsed >= DAY)
        m_db.query("UPDATE sessions SET last_used_at = ? WHERE token_hash = ? AND last_used_at < ?", now, hash, now).run();
    return playerID;
}

void SessionStore::end(const std::string& token)
{
    if (isSessionToken(token))
        m_db.query("DELETE FROM sessions WHERE token_hash = ?", sha256Hex(token)).run();
}

// When keepToken matches no session of the player, all of them end.
void SessionStore::revokeAllBut(const std::string& playerID, const std::string& keepToken)
{
    m_db.query("DELETE FROM sessions WHERE player_id = ? AND token_hash <> ?", playerID, sha256Hex(keepToken)).run();
}

}
