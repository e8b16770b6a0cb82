#pragma once
// The single-use tokens of the mailed link that finishes an account; kept only as SHA-256.

#include "server/store/Database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace accounts {

struct ConfirmToken {
    std::string playerID;
    bool used { false };
};

class ConfirmTokens {
public:
    explicit ConfirmTokens(store::Database& db) : m_db(db) { }

    // The token to put in the link (64 hex digits).
    std::string issue(const std::string& playerID, std::int64_t now);
    std::optional<ConfirmToken> find(const std::string& token);
    void markUsed(const std::string& token, std::int64_t now);

private:
    store::Database& m_db;
};

}
