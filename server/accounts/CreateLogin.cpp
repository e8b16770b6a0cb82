/*
 * Creates ordinary accounts and guests, chosen by the form's guest field. An ordinary account is
 * checked, stored unconfirmed and mailed a link to finish it; a guest is confirmed at once and
 * gets a session in the reply. Both paths accept the same request again: a repeated account
 * creation gets its success message, a known guest with the right secret a new session. Passwords
 * arrive as digests and are hashed before the transaction opens.
 */
#include "server/accounts/AccountScripts.h"

#include "server/accounts/AccountStore.h"
#include "server/accounts/ConfirmTokens.h"
#include "server/accounts/FieldChecks.h"
#include "server/accounts/Outbox.h"
#include "server/accounts/PasswordHash.h"
#include "server/accounts/SessionGuard.h"

#include <optional>

namespace accounts {

namespace {

constexpr const char* CREATED
    = "An email has been sent to your account.  Open the email and follow the link to finish creating your account.";
constexpr const char* GUEST_CREATED = "Your guest account is ready.";
constexpr const char* TAKEN_ID = "This account already exists.  Please try again.";
constexpr const char* TAKEN_EMAIL = "This email address is already in use.  Log in or choose another address.";
constexpr const char* GUEST_TAKEN = "This guest account belongs to another device.";
constexpr const char* GUEST_INVALID = "The guest account could not be made.  Please try again.";
constexpr const char* BAD_KIND = "The kind of account is missing.";
constexpr const char* BAD_ID = "The player id is not valid.";
constexpr const char* BAD_PASSWORD = "The password could not be read.  Please try again.";
constexpr const char* BAD_EMAIL = "You have entered an invalid email address.";
constexpr const char* LONG_EMAIL = "The email address is too long (at most 254 characters).";
constexpr const char* NO_ALIAS = "Please enter an alias.";
constexpr const char* BAD_ALIAS = "The alias holds characters that cannot be read.";
constexpr const char* LONG_ALIAS = "The alias is too long (at most 40 characters).";
constexpr const char* BAD_LOCATION = "The location holds characters that cannot be read.";
constexpr const char* LONG_LOCATION = "The location is too long (at most 60 characters).";
constexpr const char* BAD_AVATAR = "Please choose an avatar.";
constexpr const char* GUEST_AVATAR = "-1";

bool isAccountAvatar(const std::string& avatar)
{
    // Compared as text, so "01" or "+1" is no avatar though it would parse as 1. The guest's "-1"
    // fails here too.
    for (int id = 1; id <= 16; ++id) {
        if (avatar == std::to_string(id))
            return true;
    }
    return false;
}

// The first problem with the texts every account has, if any.
std::optional<std::string> checkProfile(const http::Form& form)
{
    const std::string& alias = form.get("alias");
    const std::string& location = form.get("location");
    // The order of the checks decides which problem the player sees when there are several.
    if (!isLowerHex32(form.get("playerID")))
        return BAD_ID;
    if (!isLowerHex32(form.get("password")))
        return BAD_PASSWORD;
    if (alias.empty())
        return NO_ALIAS;
    if (!isPlainText(alias))
        return BAD_ALIAS;
    if (utf8Length(alias) > MAX_ALIAS)
        return LONG_ALIAS;
    // The location has no check for being empty, unlike the alias.
    if (!isPlainText(location))
        return BAD_LOCATION;
    if (utf8Length(location) > MAX_LOCATION)
        return LONG_LOCATION;
    return std::nullopt;
}

std::optional<std::string> checkAccountFields(const http::Form& form)
{
    const std::string& email = form.get("email");
    if (!isPlainText(email))
        return BAD_EMAIL;
    // Before the pattern: the regex recurses once per character, so a long text would overflow the stack.
    if (utf8Length(email) > MAX_EMAIL)
        return LONG_EMAIL;
    if (!matchesEmailPattern(email))
        return BAD_EMAIL;
    // The address is judged first, so its problem is reported ahead of one in the id, password or
    // alias.
    if (auto problem = checkProfile(form))
        return problem;
    if (!isAccountAvatar(form.get("avatarID")))
        return BAD_AVATAR;
    return std::nullopt;
}

std::optional<std::string> checkGuestFields(const http::Form& form)
{
    if (auto problem = checkProfile(form))
        return problem == BAD_PASSWORD ? GUEST_INVALID : problem;
    // A guest has no address of its own: its id stands in, which also keeps the email key distinct
    // from guest to guest.
    if (form.get("email") != form.get("playerID") || form.get("avatarID") != GUEST_AVATAR)
        return GUEST_INVALID;
    return std::nullopt;
}

// Copies the texts as they are, so the form must have passed its checks before.
Account accountFrom(const http::Form& form, AccountKind kind, std::string passwordHash)
{
    Account account;
    account.playerID = form.get("playerID");
    account.kind = kind;
    account.email = form.get("email");
    account.alias = form.get("alias");
    account.location = form.get("location");
    account.avatar = form.get("avatarID");
    account.passwordHash = std::move(passwordHash);
    // No mail goes to a guest, so nothing would confirm it later.
    account.confirmed = kind == AccountKind::Guest;
    return account;
}

// The same creation sent again: same id, same texts, same password.
bool isRepeat(const Account& stored, const http::Form& form)
{
    // The plain comparisons come first, so the costly password check runs only when everything
    // else matches. The address must match to the letter: the same one in other case is no repeat.
    return stored.kind == AccountKind::Account && stored.email == form.get("email") && stored.alias == form.get("alias")
        && stored.location == form.get("location") && stored.avatar == form.get("avatarID") && stored.passwordHash
        && verifyPassword(form.get("password"), *stored.passwordHash);
}

// Only kind and secret count; a changed alias or location still means the same guest, and the
// stored texts stay as they were.
bool isSameGuest(const Account& stored, const http::Form& form)
{
    return stored.kind == AccountKind::Guest && stored.passwordHash && verifyPassword(form.get("password"), *stored.passwordHash);
}

http::Reply success(const char* message)
{
    http::Reply reply;
    reply["result"] = true;
    reply["message"] = message;
    return reply;
}

// Must run inside the caller's transaction, after the insert, so that the token is stored together
// with the account it belongs to.
void mailFinishingLink(http::RequestContext& context, const Account& account)
{
    std::string token = ConfirmTokens(context.db).issue(account.playerID, context.now());
    std::string link = context.config.baseUrl + "/confirm.php?token=" + token;
    Outbox(context.db, context.config.mailFolder)
        .send(account.email, "Finish creating your Tarrowind account",
            "Hello " + account.alias + ",\n\nFollow this link to finish creating your account:\n\n" + link
                + "\n\nThen log in with the app.  If you did not ask for an account, ignore this mail.\n",
            context.now(), token);
}

http::Reply createAccount(const http::Form& form, http::RequestContext& context)
{
    if (auto problem = checkAccountFields(form))
        return http::refusal(*problem);
    // Hashed before the transaction opens, so that the slow work does not hold it open.
    Account account = accountFrom(form, AccountKind::Account, hashPassword(form.get("password"), context.config.pbkdf2Iterations));

    store::Transaction transaction(context.db);
    AccountStore accounts(context.db);
    // A repeat, for instance after a lost reply, gets the first answer again but neither a second
    // row nor a second mail. The id is looked up before the address, since a repeat would
    // otherwise be refused for its own address.
    if (auto stored = accounts.findById(account.playerID))
        return isRepeat(*stored, form) ? success(CREATED) : http::refusal(TAKEN_ID);
    if (accounts.findByEmail(account.email))
        return http::refusal(TAKEN_EMAIL);
    accounts.insert(account, context.now());
    mailFinishingLink(context, account);
    transaction.commit();
    return success(CREATED);
}

http::Reply guestSession(http::RequestContext& context, const std::string& playerID)
{
    http::Reply reply = success(GUEST_CREATED);
    // Each call opens a further session, so the caller commits for it to count.
    reply["session"] = sessionsOf(context).open(playerID, context.now());
    return reply;
}

http::Reply createGuest(const http::Form& form, http::RequestContext& context)
{
    if (auto problem = checkGuestFields(form))
        return http::refusal(*problem);
    AccountStore accounts(context.db);
    // This first look-up is made outside the transaction so that the usual password check and
    // hashing happen there too; what it found is read again below before anything is written.
    auto stored = accounts.findById(form.get("playerID"));
    if (stored && !isSameGuest(*stored, form))
        return http::refusal(GUEST_TAKEN);
    // Set only when no such guest was found, which is what selects the branch inside the
    // transaction.
    std::optional<Account> guest;
    if (!stored)
        guest = accountFrom(form, AccountKind::Guest, hashPassword(form.get("password"), context.config.pbkdf2Iterations));

    store::Transaction transaction(context.db);
    if (guest) {
        // Another request may have made this guest since the look-up above.
        stored = accounts.findById(guest->playerID);
        if (stored && !isSameGuest(*stored, form))
            return http::refusal(GUEST_TAKEN);
        // When another request has stored the same guest meanwhile, the insert is skipped and this
        // request just gets its session.
        if (!stored)
            accounts.insert(*guest, context.now());
    } else {
        // A change of the secret stored since the look-up ends this one, as it ends every other session.
        const std::optional<Account> current = accounts.findById(stored->playerID);
        // Comparing the hashes is enough: the secret was already verified against the earlier one,
        // so an equal hash means that result still holds.
        if (!current || current->passwordHash != stored->passwordHash)
            return http::refusal(GUEST_TAKEN);
    }
    http::Reply reply = guestSession(context, form.get("playerID"));
    transaction.commit();
    return reply;
}

}

http::Reply createLogin(const http::Form& form, http::RequestContext& context)
{
    const std::string& guest = form.get("guest");
    if (guest == "1")
        return createGuest(form, context);
    if (guest == "0")
        return createAccount(form, context);
    // Anything but exactly "0" or "1" is refused, so no kind is assumed.
    return http::refusal(BAD_KIND);
}

}
