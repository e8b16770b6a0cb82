/*
 * Describes one account and the store that loads, inserts and updates it; changes go through
 * narrow setters, not by saving an Account back.
 */
#pragma once
// The accounts table.

#include "server/store/Database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace accounts {

enum class AccountKind { Account, Guest, Computer };

struct Account {
    std::string playerID;
    AccountKind kind { AccountKind::Account };
    std::string email;      // a guest's is its id
    std::string alias;
    std::string location;
    std::string avatar;     // "1" to "16", "-1" a guest, "-2" the computer
    // Callers must test for absence before verifying a password.
    std::optional<std::string> passwordHash;   // none for the computer
    // Guests start confirmed; an ordinary account becomes so through confirm().
    bool confirmed { false };
    bool resetPassword { false };
};

class AccountStore {
public:
    explicit AccountStore(store::Database& db) : m_db(db) { }

    std::optional<Account> findById(const std::string& playerID);
    // Case-insensitive.
    std::optional<Account> findByEmail(const std::string& email);

    void insert(const Account& account, std::int64_t now);
    void setPassword(const std::string& playerID, const std::string& passwordHash);
    void setResetMark(const std::string& playerID, bool on);
    void confirm(const std::string& playerID);

private:
    // Shared end of both look-ups; nullopt when the query has no row.
    std::optional<Account> findOne(store::Statement statement);

    // Borrowed, so the database must outlive the store.
    store::Database& m_db;
};

}
