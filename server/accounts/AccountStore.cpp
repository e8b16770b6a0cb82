/*
 * Reads and writes account rows with bound parameters. Both look-ups lock the row first, then
 * share one column list and findOne, which turns the first row into an Account. No method opens a
 * transaction, so a caller that must read and write as one step opens its own around the calls.
 */
#include "server/accounts/AccountStore.h"

#include "server/accounts/FieldChecks.h"

namespace accounts {

namespace {

// findOne reads these columns by position, so their order must match its indexes. The trailing
// space is needed because the WHERE clause is appended directly.
constexpr const char* COLUMNS
    = "SELECT player_id, kind, email, alias, location, avatar, password_hash, confirmed, reset_password FROM accounts ";

// These names are what the kind column holds; kindOf must know each of them, or a stored account
// would come back as another kind.
const char* kindName(AccountKind kind)
{
    switch (kind) {
    case AccountKind::Guest: return "guest";
    case AccountKind::Computer: return "computer";
    case AccountKind::Account: break;
    }
    return "account";
}

AccountKind kindOf(const std::string& name)
{
    if (name == "guest")
        return AccountKind::Guest;
    if (name == "computer")
        return AccountKind::Computer;
    // Any other name reads as an ordinary account.
    return AccountKind::Account;
}

}

std::optional<Account> AccountStore::findOne(store::Statement statement)
{
    if (!statement.step())
        return std::nullopt;
    Account account;
    account.playerID = statement.text(0);
    account.kind = kindOf(statement.text(1));
    account.email = statement.text(2);
    account.alias = statement.text(3);
    account.location = statement.text(4);
    account.avatar = statement.text(5);
    // Read as optional, so that an account without a password stays distinct from one with an
    // empty hash.
    account.passwordHash = statement.optionalText(6);
    account.confirmed = statement.integer(7) != 0;
    account.resetPassword = statement.integer(8) != 0;
    return account;
}

// A write that reads an account waits for any other writer of it (PostgreSQL; see lockRow).
std::optional<Account> AccountStore::findById(const std::string& playerID)
{
    m_db.lockRow("accounts", "player_id", playerID);
    return findOne(m_db.query(std::string(COLUMNS) + "WHERE player_id = ?", playerID));
}

std::optional<Account> AccountStore::findByEmail(const std::string& email)
{
    // Lock and query use the same key, so they concern the same row however the address was typed.
    m_db.lockRow("accounts", "email_key", emailKey(email));
    return findOne(m_db.query(std::string(COLUMNS) + "WHERE email_key = ?", emailKey(email)));
}

void AccountStore::insert(const Account& account, std::int64_t now)
{
    // The address is stored twice: as typed for display and mail, and as the key that findByEmail
    // searches.
    m_db.query("INSERT INTO accounts (player_id, kind, email, email_key, alias, location, avatar, password_hash, "
               "confirmed, reset_password, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            account.playerID, kindName(account.kind), account.email, emailKey(account.email), account.alias,
            account.location, account.avatar, account.passwordHash, account.confirmed, account.resetPassword, now)
        .run();
}

void AccountStore::setPassword(const std::string& playerID, const std::string& passwordHash)
{
    m_db.query("UPDATE accounts SET password_hash = ? WHERE player_id = ?", passwordHash, playerID).run();
}

void AccountStore::setResetMark(const std::string& playerID, bool on)
{
    m_db.query("UPDATE accounts SET reset_password = ? WHERE player_id = ?", on, playerID).run();
}

void AccountStore::confirm(const std::string& playerID)
{
    m_db.query("UPDATE accounts SET confirmed = 1 WHERE player_id = ?", playerID).run();
}

}
