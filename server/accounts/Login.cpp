#include "server/accounts/AccountScripts.h"

#include "server/accounts/AccountStore.h"
#include "server/accounts/FieldChecks.h"
#include "server/accounts/LoginThrottle.h"
#include "server/accounts/PasswordHash.h"
#include "server/accounts/PasswordResets.h"
#include "server/accounts/SessionGuard.h"

namespace accounts {

namespace {

constexpr const char* MISSING = "Please enter your email and password.";
constexpr const char* WRONG = "The email address or password is not correct.";
constexpr const char* UNCONFIRMED
    = "Your account is not finished yet.  Open the email we sent you and follow its link, then log in.";
// Older mailed passwords than these no longer open the account.
constexpr int MAILED_PASSWORDS_KEPT = 3;

std::optional<PendingReset> matchingMailedPassword(store::Database& db, const std::string& playerID, const std::string& digest)
{
    for (auto& reset : PasswordResets(db).pending(playerID, MAILED_PASSWORDS_KEPT)) {
        if (verifyPassword(digest, reset.passwordHash))
            return reset;
    }
    return std::nullopt;
}

// A login with the same mailed password sent at the same moment may make it the password between
// the reads of the account and of its mailed passwords: the account read again then holds it.
bool isPasswordSinceRead(store::Database& db, const Account& read, const std::string& digest)
{
    std::optional<Account> again = AccountStore(db).findById(read.playerID);
    return again && again->passwordHash && again->passwordHash != read.passwordHash
        && verifyPassword(digest, *again->passwordHash);
}

http::Reply loggedIn(const Account& account, const std::string& session)
{
    http::Reply data;
    data["playerID"] = account.playerID;
    data["email"] = account.email;
    data["alias"] = account.alias;
    data["reset_password"] = account.resetPassword ? "1" : "0";
    http::Reply reply;
    reply["result"] = true;
    reply["loginData"] = http::dumpReply(data);
    reply["session"] = session;
    return reply;
}

}

http::Reply login(const http::Form& form, http::RequestContext& context)
{
    const std::string& email = form.get("email");
    const std::string& digest = form.get("password");
    if (email.empty() || digest.empty())
        return http::refusal(MISSING);
    if (email.size() > MAX_EMAIL * 4 || !isValidUtf8(email) || utf8Length(email) > MAX_EMAIL || !isLowerHex32(digest))
        return http::refusal(WRONG);

    LoginThrottle throttle(context, email);
    if (auto refusal = throttle.begin())
        return http::refusal(*refusal);
    auto account = AccountStore(context.db).findByEmail(email);
    if (!account || account->kind != AccountKind::Account || !account->passwordHash) {
        spendVerifyWork(digest, context.config.pbkdf2Iterations);
        return http::refusal(WRONG);
    }
    bool current = verifyPassword(digest, *account->passwordHash);
    auto mailed = current ? std::nullopt : matchingMailedPassword(context.db, account->playerID, digest);
    if (!current && !mailed && !isPasswordSinceRead(context.db, *account, digest))
        return http::refusal(WRONG);
    throttle.succeeded();
    if (!account->confirmed)
        return http::refusal(UNCONFIRMED);

    store::Transaction transaction(context.db);
    SessionStore sessions = sessionsOf(context);
    AccountStore accounts(context.db);
    // A login sent at the same moment with the same mailed password may have used it first: that was
    // its first use, which ended the older sessions, and this login's session is as new as that one's.
    if (mailed) {
        std::optional<Account> stored = accounts.findById(account->playerID);
        if (stored && stored->passwordHash == mailed->passwordHash)
            mailed.reset();
    }
    std::string session = sessions.open(account->playerID, context.now());
    if (mailed) {
        // The first use of a mailed password makes it the password and ends every older session.
        accounts.setPassword(account->playerID, mailed->passwordHash);
        PasswordResets(context.db).clearPending(account->playerID);
        sessions.revokeAllBut(account->playerID, session);
    }
    transaction.commit();
    return loggedIn(*account, session);
}

}
