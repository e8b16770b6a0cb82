/*
 * Answers a request for a new password by mail. It checks the address, looks for an account and
 * makes the password, then in one transaction counts the recent requests, records this one and
 * writes the mail. The account's present password is not touched: the new hash only waits in the
 * reset row. An address without an account is recorded too and gets the same reply.
 */
#include "server/accounts/AccountScripts.h"

#include "server/accounts/AccountStore.h"
#include "server/accounts/Crypto.h"
#include "server/accounts/FieldChecks.h"
#include "server/accounts/Outbox.h"
#include "server/accounts/PasswordHash.h"
#include "server/accounts/PasswordResets.h"

namespace accounts {

namespace {

// The same answer whether or not an account has the address, so nobody learns which exist.
constexpr const char* SENT = "A new password has been sent to your email.";
constexpr const char* NO_ADDRESS = "Please enter your email address.";
constexpr const char* BAD_ADDRESS = "You have entered an invalid email address.";
constexpr const char* TOO_MANY = "Too many new passwords were asked for this address.  Please try again in an hour.";
constexpr int RESETS_PER_HOUR = 3;
constexpr std::int64_t HOUR = 3600;
constexpr size_t PASSWORD_LENGTH = 10;

struct NewPassword {
    std::string text;
    std::string hash;
};

// The text goes through clientDigest before hashing, since the hash must match the digest a client
// sends at login, not the password as typed.
NewPassword makePassword(const http::Config& config)
{
    std::string text = randomPassword(PASSWORD_LENGTH);
    return { text, hashPassword(clientDigest(text, config.passwordSalt), config.pbkdf2Iterations) };
}

void mailPassword(http::RequestContext& context, const Account& account, const std::string& password)
{
    // The password is passed a second time as the secret to strike from the body.
    Outbox(context.db, context.config.mailFolder)
        .send(account.email, "Your new Tarrowind password",
            "Hello " + account.alias + ",\n\nYour new password is: " + password
                + "\n\nLog in with it in the app; you will then choose a password of your own.  Until you use it, "
                  "your old password still works.\n",
            context.now(), password);
}

}

http::Reply resetPassword(const http::Form& form, http::RequestContext& context)
{
    const std::string& address = form.get("tag");
    if (address.empty())
        return http::refusal(NO_ADDRESS);
    if (!isPlainText(address) || utf8Length(address) > MAX_EMAIL)
        return http::refusal(BAD_ADDRESS);

    AccountStore accounts(context.db);
    auto account = accounts.findByEmail(address);
    // An account of another kind counts as none: no mail goes out, and the reply stays the same.
    if (account && account->kind != AccountKind::Account)
        account.reset();
    std::optional<NewPassword> password;
    // Made before the transaction opens, so the slow hashing does not hold the lock on the
    // address.
    if (account)
        password = makePassword(context.config);

    store::Transaction transaction(context.db);
    context.db.lockName("reset:" + emailKey(address)); // resets asked for at once count one after the other
    PasswordResets resets(context.db);
    // With three rows in the last 3600 seconds the fourth request is refused. It returns before
    // record, so refused requests do not lengthen the wait.
    if (resets.countSince(emailKey(address), context.now() - HOUR) >= RESETS_PER_HOUR)
        return http::refusal(TOO_MANY);
    if (account) {
        resets.record(emailKey(address), account->playerID, password->hash, context.now());
        mailPassword(context, *account, password->text);
    } else {
        resets.record(emailKey(address), std::nullopt, std::nullopt, context.now());
    }
    transaction.commit();

    http::Reply reply;
    reply["result"] = true;
    reply["message"] = SENT;
    return reply;
}

}
