#pragma once
// Tells the game server which push token belongs to which player.

namespace app {

class AppContext;

class Notification {
public:
    Notification() = default;
    // Sends the token and the player id of this moment to "registerDevice.php"; the reply is not read.
    void registerDevice(AppContext& context);
};

}
