#pragma once
// The background sender: takes each waiting mail of the outbox in turn, hands it to the relay and
// records the outcome. A mail the relay refuses or cannot take stays waiting and is tried again later,
// each wait twice the last (from retrySeconds up to maxRetrySeconds). Several servers may share one
// database: a sender claims a mail in the database before sending it, for CLAIM_SECONDS, so a sender
// that dies mid-send leaves the mail to the next.

#include "server/accounts/SmtpRelay.h"
#include "server/http/Config.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace accounts {

inline constexpr std::int64_t CLAIM_SECONDS = 300;

class MailSender {
public:
    // Seconds since the epoch.
    using Clock = std::function<std::int64_t()>;

    MailSender(std::string databasePath, const http::Config& config, Clock clock, std::ostream& log);
    ~MailSender();
    MailSender(const MailSender&) = delete;
    MailSender& operator=(const MailSender&) = delete;

    // Tries every mail due now; the number handed on. What the background thread runs.
    int sendDue();

    // Runs sendDue every pollMs until stop() or destruction.
    void start(int pollMs = 1000);
    void stop();

    // The wait before the next try of a mail that has failed `attempts` times.
    static std::int64_t retryDelay(const http::SmtpSettings& settings, int attempts);

private:
    // A stop waits for the mail being sent, not for the rest of the batch.
    bool isStopping();

    std::string m_databasePath;
    std::string m_folder;
    http::SmtpSettings m_settings;
    SmtpRelay m_relay;
    Clock m_clock;
    std::ostream& m_log;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping { false };
    std::thread m_thread;
};

}
