#pragma once
// The push stand-in: registration gives a token event later; badge and delivered notifications are kept.

#include <optional>
#include <string>

namespace platform {

class Push {
public:
    explicit Push(std::string token)
        : m_registrationToken(std::move(token))
    {
    }

    // Asks for registration; the runtime delivers the registration event on its next turn.
    void registerForNotifications() { m_registrationAsked = true; }
    // The device token, absent until a registration event was delivered (or when a test made it absent).
    const std::optional<std::string>& token() const { return m_token; }
    void cancelAllNotifications() { m_delivered = 0; }
    int deliveredNotifications() const { return m_delivered; }
    void setBadge(int number) { m_badge = number < 0 ? 0 : number; }
    int badge() const { return m_badge; }

    // Test hooks: the token registration reports (empty: none is ever reported), and the token the query
    // answers afterwards (it can be absent even after registration).
    void setRegistrationToken(std::string token) { m_registrationToken = std::move(token); }
    void setQueriedToken(std::optional<std::string> token)
    {
        m_tokenOverride = true;
        m_queried = std::move(token);
    }

    // Used by the runtime.
    bool takeRegistration(std::string& token);
    void noteDelivered() { ++m_delivered; }

private:
    std::string m_registrationToken;
    bool m_registrationAsked { false };
    std::optional<std::string> m_token;
    bool m_tokenOverride { false };
    std::optional<std::string> m_queried;
    int m_delivered { 0 };
    int m_badge { 0 };
};

}
