#pragma once
// The guest file "guest.txt": the guest's id, the secret that proves the device owns it, the alias it was
// made with and the session of its last way in.

#include "app/scripts/shell/SaveToFile.h"

#include <optional>
#include <string>

namespace app {

struct GuestLogin {
    std::string playerID;
    std::optional<std::string> secret;
    std::optional<std::string> alias;
    std::optional<std::string> session;

    nlohmann::json toJson() const;
    // A record counts only with a `playerID` that is a text and not empty.
    static std::optional<GuestLogin> fromJson(const nlohmann::json& record);
};

inline constexpr int GUEST_NUMBER_LOW = 100000;
inline constexpr int GUEST_NUMBER_HIGH = 999999;

// "Guest" followed directly by the six-digit number.
std::string guestAlias(int guestNumber);

}
