/*
 * Issues, finds and spends confirmation tokens. The plain token exists only in issue's result;
 * find and markUsed hash what they are given and search by that hash.
 */
#include "server/accounts/ConfirmTokens.h"

#include "server/accounts/Crypto.h"

namespace accounts {

std::string ConfirmTokens::issue(const std::string& playerID, std::int64_t now)
{
    // 32 random bytes make the 64 hex digits that the confirm page expects.
    std::string token = randomHex(32);
    m_db.query("INSERT INTO confirm_tokens (token_hash, player_id, created_at) VALUES (?, ?, ?)", sha256Hex(token), playerID, now)
        .run();
    return token;
}

std::optional<ConfirmToken> ConfirmTokens::find(const std::string& token)
{
    auto statement = m_db.query("SELECT player_id, used_at FROM confirm_tokens WHERE token_hash = ?", sha256Hex(token));
    if (!statement.step())
        return std::nullopt;
    // A token counts as used once used_at holds a time.
    return ConfirmToken { statement.text(0), !statement.isNull(1) };
}

void ConfirmTokens::markUsed(const std::string& token, std::int64_t now)
{
    m_db.query("UPDATE confirm_tokens SET used_at = ? WHERE token_hash = ?", now, sha256Hex(token)).run();
}

}
