#pragma once
// The guest this device made: its id, the secret that proves the device owns it, the alias it was made with
// and the session of its last way in. The whole record is kept in protected storage; the documents file
// "guest.txt" holds the id alone (an earlier version kept the secret and session there too, which are moved
// to protected storage when first read).

#include "app/scripts/shell/SaveToFile.h"

#include <optional>
#include <string>

namespace platform {
class Documents;
class ProtectedStorage;
}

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

class GuestLoginStore {
public:
    GuestLoginStore(platform::ProtectedStorage& storage, platform::Documents& documents);

    // The record in protected storage, else the one in "guest.txt" (moved to protected storage at once).
    std::optional<GuestLogin> read();
    bool write(const GuestLogin& guest);
    // The session is forgotten; the guest itself is kept.
    void forgetSession();

private:
    platform::ProtectedStorage& m_storage;
    platform::Documents& m_documents;
};

inline constexpr int GUEST_NUMBER_LOW = 100000;
inline constexpr int GUEST_NUMBER_HIGH = 999999;

// "Guest" followed directly by the six-digit number.
std::string guestAlias(int guestNumber);

}
