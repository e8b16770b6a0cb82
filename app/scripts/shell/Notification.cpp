/*
 * Registers the device with the game server under the current player. The request is built from
 * the shared state at the moment of the call, so the player and the push token must be set
 * beforehand. For a named player with a token it also carries a secret that is kept on the device
 * and made on first need.
 */
#include "app/scripts/shell/Notification.h"

#include "app/scripts/shell/AppContext.h"
#include "platform/Digest.h"
#include "platform/Runtime.h"

#include <algorithm>

namespace app {

namespace {

constexpr size_t SECRET_BYTES = 16;

// Accepts exactly 32 lower-case hex digits; upper case fails.
bool isSecret(const std::string& text)
{
    return text.size() == SECRET_BYTES * 2
        && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}

std::string deviceSecret(platform::ProtectedStorage& storage)
{
    std::optional<std::string> stored = storage.read(DEVICE_SECRET_FILE);
    // Stored text of the wrong shape counts as missing and is replaced, which gives the device a
    // new secret.
    if (stored && isSecret(*stored))
        return *stored;
    std::string secret = platform::secureRandomHex(SECRET_BYTES);
    storage.write(DEVICE_SECRET_FILE, secret);
    return secret;
}

void Notification::registerDevice(AppContext& context)
{
    State& state = context.state();
    FormBody body;
    body.add("playerID", state.m_playerID.value_or(""))
        .add("deviceID", state.m_deviceID.value_or("nil"))
        .add("platform", state.m_manager ? state.m_manager->getPlatformID() : 2)
        .add("deviceType", context.runtime().device().model)
        .add("key", state.m_key)
        .add("version", state.m_version)
        .add("appBundle", state.m_appID);
    // Only a player's registration binds the token, so only it needs the proof.
    if (!state.m_playerID.value_or("").empty() && state.m_deviceID)
        body.add("deviceSecret", deviceSecret(context.runtime().protectedStorage()));
    std::string url = context.scriptUrl("registerDevice.php");
    if (state.m_analytics)
        state.m_analytics->track(url);
    context.requests().requestWithRetry(
        url, RequestMethod::POST, {}, RequestParams { .body = body, .connectionAlert = ConnectionAlert::SharedWhileShown });
}

}
