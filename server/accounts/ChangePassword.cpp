/*
 * Changes the password of the account behind the session, after checking the old one. The costly
 * verifying and hashing happen before the transaction; inside it the account is read again, and
 * the new hash, the cleared reset state and the revoked sessions are committed together.
 */
#include "server/accounts/AccountScripts.h"

#include "server/accounts/AccountStore.h"
#include "server/accounts/FieldChecks.h"
#include "server/accounts/PasswordHash.h"
#include "server/accounts/PasswordResets.h"
#include "server/accounts/SessionGuard.h"

namespace accounts {

namespace {

constexpr const char* CHANGED = "Your password has been changed.";
constexpr const char* BAD_DIGEST = "The password could not be read.  Please try again.";
constexpr const char* WRONG_OLD = "Your old password is not correct.";

}

http::Reply changePassword(const http::Form& form, http::RequestContext& context)
{
    std::string playerID = requireSession(form, context);
    const std::string& oldDigest = form.get("oldPassword");
    const std::string& newDigest = form.get("newPassword");
    if (!isLowerHex32(oldDigest) || !isLowerHex32(newDigest))
        return http::refusal(BAD_DIGEST);

    AccountStore accounts(context.db);
    auto account = accounts.findById(playerID);
    // The address names the account to change; it must be the session's.
    if (!account || emailKey(form.get("email")) != emailKey(account->email))
        throw http::Refusal::relogin();
    // An account without a hash gets the same answer as a wrong password.
    if (!account->passwordHash || !verifyPassword(oldDigest, *account->passwordHash))
        return http::refusal(WRONG_OLD);
    std::string newHash = hashPassword(newDigest, context.config.pbkdf2Iterations);

    store::Transaction transaction(context.db);
    auto current = accounts.findById(playerID);
    // If another request changed the password since the first read, the old one was checked
    // against an outdated hash, so this change is dropped without a commit.
    if (!current || current->passwordHash != account->passwordHash)
        return http::refusal(WRONG_OLD);
    accounts.setPassword(playerID, newHash);
    accounts.setResetMark(playerID, false);
    PasswordResets(context.db).clearPending(playerID);
    // The session that asked stays open; the player's others end with the old password.
    sessionsOf(context).revokeAllBut(playerID, form.get("session"));
    transaction.commit();

    http::Reply reply;
    reply["result"] = true;
    reply["message"] = CHANGED;
    return reply;
}

}
