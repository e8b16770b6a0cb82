#include "server/accounts/AccountScripts.h"

#include "server/accounts/Crypto.h"
#include "server/accounts/FieldChecks.h"
#include "server/accounts/SessionGuard.h"

namespace accounts {

namespace {

constexpr const char* NO_TOKEN = "nil";
constexpr size_t MAX_TOKEN = 4096;
constexpr size_t MAX_DEVICE_TYPE = 100;
constexpr size_t MAX_APP_ID = 200;
constexpr size_t MAX_VERSION = 16;

constexpr const char* TAKEN = "This device token is registered by another device.";
constexpr const char* BAD_SECRET = "The device secret is not valid.";

struct Binding {
    std::string playerID;
    std::optional<std::string> secretHash;
};

std::optional<Binding> bindingOf(store::Database& db, const std::string& token)
{
    auto statement = db.query("SELECT player_id, secret_hash FROM devices WHERE token = ?", token);
    if (!statement.step())
        return std::nullopt;
    return Binding { statement.text(0), statement.optionalText(1) };
}

// A token stays with its player, who may renew its secret (a reinstalled app makes a new one); it
// moves to another player only for a registration that brings the secret it was registered with.
// A token registered without a secret has no proof to keep, so it follows its newest player.
std::optional<const char*> bindRefusal(
    const std::optional<Binding>& bound, const std::string& playerID, const std::optional<std::string>& secret)
{
    if (!bound || bound->playerID == playerID || !bound->secretHash)
        return std::nullopt;
    if (!secret)
        return BAD_SECRET;
    if (!equalsConstantTime(*bound->secretHash, sha256Hex(*secret)))
        return TAKEN;
    return std::nullopt;
}

bool isPrintableAscii(const std::string& text, size_t maxLength)
{
    if (text.empty() || text.size() > maxLength)
        return false;
    for (char c : text) {
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

bool isShortText(const std::string& text, size_t maxLength)
{
    return isPlainText(text) && utf8Length(text) <= maxLength;
}

http::Reply accepted()
{
    http::Reply reply;
    reply["result"] = true;
    return reply;
}

}

http::Reply registerDevice(const http::Form& form, http::RequestContext& context)
{
    const std::string& token = form.get("deviceID");
    // Registrations before a login, or from a device without a push token, carry nothing to keep.
    if (form.get("playerID").empty() || token.empty() || token == NO_TOKEN)
        return accepted();
    std::string playerID = requireSession(form, context);

    const std::string& platform = form.get("platform");
    if (!isPrintableAscii(token, MAX_TOKEN))
        return http::refusal("The device token is not valid.");
    if (platform != "1" && platform != "2")
        return http::refusal("The platform is not valid.");
    if (!isShortText(form.get("deviceType"), MAX_DEVICE_TYPE))
        return http::refusal("The device type is not valid.");
    if (!isShortText(form.get("appBundle"), MAX_APP_ID))
        return http::refusal("The app id is not valid.");
    if (!isPrintableAscii(form.get("version"), MAX_VERSION))
        return http::refusal("The app version is not valid.");

    // Only the app sends a secret; a registration without one binds no proof to the token.
    std::optional<std::string> secret = form.find("deviceSecret");
    if (secret && secret->empty())
        secret.reset();
    if (secret && !isLowerHex32(*secret))
        return http::refusal(BAD_SECRET);
    std::optional<std::string> secretHash;
    if (secret)
        secretHash = sha256Hex(*secret);

    store::Transaction transaction(context.db);
    context.db.lockName("device:" + token); // registrations of one token sent at once bind it one after the other
    if (std::optional<const char*> refusal = bindRefusal(bindingOf(context.db, token), playerID, secret))
        return http::refusal(*refusal);
    context.db
        .query("INSERT INTO devices (token, player_id, platform, device_type, app_id, version, updated_at, secret_hash) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (token) DO UPDATE SET player_id = excluded.player_id, "
               "platform = excluded.platform, device_type = excluded.device_type, app_id = excluded.app_id, "
               "version = excluded.version, updated_at = excluded.updated_at, "
               "secret_hash = COALESCE(excluded.secret_hash, devices.secret_hash)",
            token, playerID, std::stoi(platform), form.get("deviceType"), form.get("appBundle"), form.get("version"),
            context.now(), secretHash)
        .run();
    transaction.commit();
    return accepted();
}

}
