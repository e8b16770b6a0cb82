#pragma once
// Sessions: a random token handed to the client, kept only as its SHA-256, with the time of its
// last use (refreshed at most once a day, so reads rarely write).

#include "server/store/Database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace accounts {

inline constexpr std::int64_t DAY = 24 * 60 * 60;

class SessionStore {
public:
    // A session unused for `idleLimit` seconds has ended.
    SessionStore(store::Database& db, std::int64_t idleLimit) : m_db(db), m_idleLimit(idleLimit) { }

    // A new session for the player; the token (64 hex digits) is returned once and never kept.
    // Sessions of anyone that ended by disuse are removed on the way.
    std::string open(const std::string& playerID, std::int64_t now);
    // The player of a session still in use; marks it used today.
    std::optional<std::string> playerOf(const std::string& token, std::int64_t now);
    void end(const std::string& token);
    // Ends every session of the player except the one of keepToken.
    void revokeAllBut(const std::string& playerID, const std::string& keepToken);

private:
    store::Database& m_db;
    std::int64_t m_idleLimit;
};

bool isSessionToken(const std::string& token);

}
