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
    std::string token = randomHex(TOKEN_BYTES);
    m_db.query("INSERT INTO sessions (token_hash, player_id, created_at) VALUES (?, ?, ?)", sha256Hex(token), playerID, now)
        .run();
    return token;
}

std::optional<std::string> SessionStore::playerOf(const std::string& token)
{
    if (!isSessionToken(token))
        return std::nullopt;
    auto statement = m_db.query("SELECT player_id FROM sessions WHERE token_hash = ?", sha256Hex(token));
    if (!statement.step())
        return std::nullopt;
    return statement.text(0);
}

void SessionStore::revokeAllBut(const std::string& playerID, const std::string& keepToken)
{
    m_db.query("DELETE FROM sessions WHERE player_id = ? AND token_hash <> ?", playerID, sha256Hex(keepToken)).run();
}

}
