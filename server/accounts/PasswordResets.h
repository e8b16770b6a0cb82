#pragma once
// Resets asked for, and the hashes of mailed passwords not yet used.

#include "server/store/Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace accounts {

struct PendingReset {
    std::int64_t id { 0 };
    std::string passwordHash;
};

class PasswordResets {
public:
    explicit PasswordResets(store::Database& db) : m_db(db) { }

    // Without a player: an address no account has, counted for the hourly limit only.
    void record(const std::string& emailKey, const std::optional<std::string>& playerID,
        const std::optional<std::string>& passwordHash, std::int64_t now);
    int countSince(const std::string& emailKey, std::int64_t since);
    // The newest mailed passwords of the player still waiting for their first use.
    std::vector<PendingReset> pending(const std::string& playerID, int newest);
    // Forgets every mailed password of the player; the rows stay for the hourly limit.
    void clearPending(const std::string& playerID);

private:
    store::Database& m_db;
};

}
