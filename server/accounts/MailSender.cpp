/*
 * A background thread repeats sendDue and pauses between passes; each pass lists the due mails,
 * claims them one by one, hands them to the relay and records the result. The mutex guards only
 * the stop flag, which is checked before each mail and ends the pause early through the condition
 * variable.
 */
#include "server/accounts/MailSender.h"

#include "server/accounts/Outbox.h"
#include "server/store/Database.h"
#include "server/store/Retry.h"

#include <chrono>

namespace accounts {

namespace {

constexpr int BATCH = 20;

}

MailSender::MailSender(std::string databasePath, const http::Config& config, Clock clock, std::ostream& log)
    : m_databasePath(std::move(databasePath))
    , m_folder(config.mailFolder)
    , m_settings(config.smtp)
    , m_relay(config.smtp)
    , m_clock(std::move(clock))
    , m_log(log)
{
}

MailSender::~MailSender()
{
    stop();
}

// With retrySeconds 60 and maxRetrySeconds 3600, one failure waits 60, two 120, three 240, and
// seven would give 3840 but are cut to 3600. The loop ends once the maximum is reached, so a high
// count does not keep doubling.
std::int64_t MailSender::retryDelay(const http::SmtpSettings& settings, int attempts)
{
    std::int64_t delay = settings.retrySeconds;
    for (int i = 1; i < attempts && delay < settings.maxRetrySeconds; ++i)
        delay *= 2;
    return std::min<std::int64_t>(delay, settings.maxRetrySeconds);
}

int MailSender::sendDue()
{
    store::Database db(m_databasePath);
    Outbox outbox(db, m_folder);
    int sent = 0;
    for (std::int64_t id : outbox.due(m_clock(), BATCH)) {
        if (isStopping())
            break;
        // Read anew for each mail, since earlier deliveries take time and the claim should run its
        // full length from here.
        std::int64_t now = m_clock();
        auto mail = outbox.claim(id, now, now + CLAIM_SECONDS);
        // Another sender claimed or sent this mail after due() listed it.
        if (!mail)
            continue;
        std::string refusal = m_relay.deliver(*mail, now);
        // The outcome is recorded even when the database restarted meanwhile: a mail the relay took and
        // that stays unmarked would be sent again once its claim runs out.
        if (refusal.empty()) {
            store::withRetries([&] { outbox.markSent(*mail, m_clock()); });
            ++sent;
            m_log << "mail #" << mail->id << " handed to the relay" << std::endl;
        } else {
            // The mail was read before this try, so the failure just seen is added to its count.
            std::int64_t retryAt = m_clock() + retryDelay(m_settings, mail->attempts + 1);
            store::withRetries([&] { outbox.markFailed(*mail, retryAt, refusal); });
            m_log << "mail #" << mail->id << " kept, next try at " << formatUtc(retryAt) << ": " << refusal << std::endl;
        }
    }
    return sent;
}

void MailSender::start(int pollMs)
{
    m_thread = std::thread([this, pollMs] {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            // Released during the pass, because sendDue locks the same mutex in isStopping and
            // stop() must be able to set the flag.
            lock.unlock();
            try {
                sendDue();
            } catch (const std::exception& failure) {
                // A failure ends only this pass. Let out of the thread function, it would
                // terminate the process.
                m_log << "mail sender: " << failure.what() << std::endl;
            }
            lock.lock();
            m_wake.wait_for(lock, std::chrono::milliseconds(pollMs), [this] { return m_stopping; });
        }
    });
}

bool MailSender::isStopping()
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

void MailSender::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // False when start() never ran or the thread was already joined, so the destructor may call
    // stop() again.
    if (m_thread.joinable())
        m_thread.join();
}

}
