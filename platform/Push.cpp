/*
 * Hands out a requested registration once; with an empty token the request stays pending until one
 * is set.
 */
#include "platform/Push.h"

namespace platform {

bool Push::takeRegistration(std::string& token)
{
    if (!m_registrationAsked || m_registrationToken.empty())
        return false;
    m_registrationAsked = false;
    token = m_registrationToken;
    m_token = m_tokenOverride ? m_queried : std::optional<std::string>(m_registrationToken);
    return true;
}

}
