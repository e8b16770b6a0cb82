#include "server/accounts/AccountScripts.h"

#include "server/accounts/FieldChecks.h"
#include "server/accounts/SessionGuard.h"

namespace accounts {

namespace {

constexpr const char* NO_TOKEN = "nil";
constexpr size_t MAX_TOKEN = 4096;
constexpr size_t MAX_DEVICE_TYPE = 100;
constexpr size_t MAX_APP_ID = 200;
constexpr size_t MAX_VERSION = 16;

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

    store::Transaction transaction(context.db);
    // A token belongs to the device's newest player.
    context.db
        .query("INSERT INTO devices (token, player_id, platform, device_type, app_id, version, updated_at) "
               "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (token) DO UPDATE SET player_id = excluded.player_id, "
               "platform = excluded.platform, device_type = excluded.device_type, app_id = excluded.app_id, "
               "version = excluded.version, updated_at = excluded.updated_at",
            token, playerID, std::stoi(platform), form.get("deviceType"), form.get("appBundle"), form.get("version"),
            context.now())
        .run();
    transaction.commit();
    return accepted();
}

}
