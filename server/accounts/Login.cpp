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

// What a digest matched: the account's password as read, or one of its mailed passwords.
struct Match {
    std::optional<std::string> passwordHash;
    std::optional<PendingReset> mailed;
};

std::optional<Match> matchPassword(store::Database& db, const Account& account, const std::string& digest)
{
    if (verifyPassword(digest, *account.passwordHash))
        return Match { account.passwordHash, std::nullopt };
    if (std::optional<PendingReset> mailed = matchingMailedPassword(db, account.playerID, digest))
        return Match { std::nullopt, std::move(mailed) };
    // A login with the same mailed password sent at the same moment may make it the password between
    // the reads of the account and of its mailed passwords: the account read again then holds it.
    std::optional<Account> again = AccountStore(db).findById(account.playerID);
    if (again && again->passwordHash && again->passwordHash != account.passwordHash
        && verifyPassword(digest, *again->passwordHash))
        return Match { again->passwordHash, std::nullopt };
    return std::nullopt;
}

// Inside the login's transaction: whether what the digest matched still opens the account. A password
// change stored meanwhile ends it (and every session but the changer's); another login's first use
// of the same mailed password makes that the password, which this login may use as well.
bool stillMatches(Match& match, const Account& read, const std::optional<Account>& stored)
{
    if (!stored)
        return false;
    if (match.mailed && stored->passwordHash == match.mailed->passwordHash)
        match = Match { stored->passwordHash, std::nullopt };
    return stored->passwordHash == (match.mailed ? read.passwordHash : match.passwordHash);
}

// `mustChoose`: the player logs in with a password the server mailed and is to choose one.
http::Reply loggedIn(const Account& account, const std::string& session, bool mustChoose)
{
    http::Reply data;
    data["playerID"] = account.playerID;
    data["email"] = account.email;
    data["alias"] = account.alias;
    data["reset_password"] = mustChoose ? "1" : "0";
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
    std::optional<Match> match = matchPassword(context.db, *account, digest);
    if (!match)
        return http::refusal(WRONG);
    throttle.succeeded();
    if (!account->confirmed)
        return http::refusal(UNCONFIRMED);

    store::Transaction transaction(context.db);
    SessionStore sessions = sessionsOf(context);
    AccountStore accounts(context.db);
    const std::optional<Account> stored = accounts.findById(account->playerID);
    if (!stillMatches(*match, *account, stored))
        return http::refusal(WRONG);
    std::string session = sessions.open(account->playerID, context.now());
    const bool mailed = match->mailed.has_value();
    if (mailed) {
        // The first use of a mailed password makes it the password, to be replaced by one of the
        // player's own, and ends every older session.
        accounts.setPassword(account->playerID, match->mailed->passwordHash);
        accounts.setResetMark(account->playerID, true);
        PasswordResets(context.db).clearPending(account->playerID);
        sessions.revokeAllBut(account->playerID, session);
    }
    transaction.commit();
    return loggedIn(*stored, session, mailed || stored->resetPassword);
}

}
