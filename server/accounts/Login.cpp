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
    if (!current && !mailed)
        return http::refusal(WRONG);
    throttle.succeeded();
    if (!account->confirmed)
        return http::refusal(UNCONFIRMED);

    store::Transaction transaction(context.db);
    SessionStore sessions = sessionsOf(context);
    std::string session = sessions.open(account->playerID, context.now());
    if (mailed) {
        // The first use of a mailed password makes it the password and ends every older session.
        AccountStore(context.db).setPassword(account->playerID, mailed->passwordHash);
        PasswordResets(context.db).clearPending(account->playerID);
        sessions.revokeAllBut(account->playerID, session);
    }
    transaction.commit();
    return loggedIn(*account, session);
}

}
