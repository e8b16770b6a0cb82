#pragma once
// Hands one mail to the configured relay by SMTP through libcurl: STARTTLS and login when the
// settings ask for them, certificates verified.

#include "server/accounts/Outbox.h"
#include "server/http/Config.h"

#include <string>

namespace accounts {

class SmtpRelay {
public:
    explicit SmtpRelay(http::SmtpSettings settings);

    // Empty when the relay took the mail; otherwise why not.
    std::string deliver(const Mail& mail, std::int64_t now) const;

private:
    http::SmtpSettings m_settings;
};

// The message as it goes over SMTP: headers, a blank line and the body, lines ending in CRLF.
std::string smtpMessage(const Mail& mail, const std::string& from, std::int64_t now);

}
