#pragma once
// Sessions: a random token handed to the client, kept only as its SHA-256.

#include "server/store/Database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace accounts {

class SessionStore {
public:
    explicit SessionStore(store::Database& db) : m_db(db) { }

    // A new session for the player; the token (64 hex digits) is returned once and never kept.
    std::string open(const std::string& playerID, std::int64_t now);
    std::optional<std::string> playerOf(const std::string& token);
    // Ends every session of the player except the one of keepToken.
    void revokeAllBut(const std::string& playerID, const std::string& keepToken);

private:
    store::Database& m_db;
};

bool isSessionToken(const std::string& token);

}
