#pragma once
// Tells the game server which push token belongs to which player.

#include <string>

namespace platform {
class ProtectedStorage;
}

namespace app {

class AppContext;

// The file in protected storage holding the secret this device made once; the server moves a push
// token to another player only for a registration that brings the same secret.
inline constexpr const char* DEVICE_SECRET_FILE = "device.txt";

class Notification {
public:
    Notification() = default;
    // Sends the token and the player id of this moment to "registerDevice.php"; the reply is not read.
    void registerDevice(AppContext& context);
};

// The device's secret (32 hex digits), made and stored on first use.
std::string deviceSecret(platform::ProtectedStorage& storage);

}
