/*
 * Mails are kept twice: as rows in the outbox table, which decide what is sent and when, and as
 * text files in a folder. A mail enters through send, is listed by due, is taken by claim, and
 * ends in markSent or goes back to waiting through markFailed. Claims live in the table, so
 * senders sharing the database see each other's. A mail may carry a secret, which stays in its
 * body until delivery and is then struck from both row and file.
 */
#include "server/accounts/Outbox.h"

#include "server/accounts/Crypto.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace accounts {

namespace {

// mailFrom reads these columns by position, so a change of order here needs the same change there.
constexpr const char* MAIL_COLUMNS
    = "mail_id, recipient, subject, body, file_name, created_at, sent_at, attempts, last_error, secret";

Mail mailFrom(store::Statement& row)
{
    Mail mail { row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4), row.integer(5) };
    if (!row.isNull(6))
        mail.sentAt = row.integer(6);
    mail.attempts = int(row.integer(7));
    mail.lastError = row.optionalText(8).value_or("");
    mail.secret = row.optionalText(9).value_or("");
    return mail;
}

std::string struck(std::string text, const std::string& secret)
{
    // An empty text is found at every position, so the loop below would never end.
    if (secret.empty())
        return text;
    // The search goes on behind the inserted text, so a replacement that itself held the secret
    // would not be struck again and again.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + std::strlen(STRUCK_SECRET)))
        text.replace(at, secret.size(), STRUCK_SECRET);
    return text;
}

void writeAll(int descriptor, const std::string& text, const std::string& name)
{
    size_t written = 0;
    while (written < text.size()) {
        // A write may take only part of the text; the next one starts where it stopped. An
        // interruption by a signal is no failure and is simply repeated.
        ssize_t step = ::write(descriptor, text.data() + written, text.size() - written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            throw std::runtime_error("cannot write mail file " + name + ": " + std::strerror(errno));
        written += size_t(step);
    }
    // Forces the data to disk before the caller renames the file, so the final name does not get
    // ahead of its contents.
    if (::fsync(descriptor) != 0)
        throw std::runtime_error("cannot write mail file " + name + ": " + std::strerror(errno));
}

// Written whole beside its final name (0600), then renamed over it, so a reader never sees half a mail
// and a full disk leaves nothing behind.
void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::path temporary = path;
    // Staying in the same folder keeps the rename within one file system. The random ending keeps
    // two writers of the same mail apart, and O_EXCL fails rather than reuse a file already there.
    temporary += ".part-" + randomHex(4);
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        throw std::runtime_error("cannot write mail file " + temporary.string() + ": " + std::strerror(errno));
    try {
        writeAll(descriptor, text, temporary.string());
    } catch (...) {
        ::close(descriptor);
        ::unlink(temporary.c_str());
        throw;
    }
    ::close(descriptor);
    std::error_code failed;
    // The overload with an error code does not throw on a failed rename, which leaves room to
    // remove the temporary file first.
    std::filesystem::rename(temporary, path, failed);
    if (failed) {
        ::unlink(temporary.c_str());
        throw std::runtime_error("cannot write mail file " + path.string() + ": " + failed.message());
    }
}

}

std::string formatUtc(std::int64_t seconds, const char* format)
{
    std::time_t time = std::time_t(seconds);
    std::tm parts {};
    // gmtime_r fills the struct given to it rather than a shared one, so several threads can
    // format times at once.
    gmtime_r(&time, &parts);
    char text[64];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

std::string mailText(const Mail& mail)
{
    return "To: " + mail.recipient + "\nSubject: " + mail.subject + "\nDate: " + formatUtc(mail.createdAt) + "\n\n" + mail.body;
}

void prepareMailFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    // One permission bit for group or others is enough to reset the folder to owner only: 0755
    // becomes 0700, while 0700 is left as it is.
    if ((fs::status(folder).permissions() & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
        fs::permissions(folder, fs::perms::owner_all);
}

Outbox::Outbox(store::Database& db, std::string folder)
    : m_db(db)
    , m_folder(std::move(folder))
{
}

void Outbox::send(const std::string& recipient, const std::string& subject, const std::string& body, std::int64_t now,
    const std::string& secret)
{
    // The id 0 only fills the place: the database numbers the row, and neither the insert nor the
    // file text uses it.
    Mail mail { 0, recipient, subject, body, "mail-" + std::to_string(now) + "-" + randomHex(8) + ".txt", now };
    // next_attempt_at starts at now, so the mail is due at once. An empty secret is stored as
    // NULL.
    m_db.query("INSERT INTO outbox (recipient, subject, body, file_name, created_at, secret, next_attempt_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
            mail.recipient, mail.subject, mail.body, mail.fileName, mail.createdAt,
            secret.empty() ? std::optional<std::string>() : std::optional<std::string>(secret), now)
        .run();
    prepareMailFolder(m_folder);
    writeFile(std::filesystem::path(m_folder) / mail.fileName, mailText(mail));
}

std::vector<Mail> Outbox::all()
{
    std::vector<Mail> mails;
    auto statement = m_db.query(std::string("SELECT ") + MAIL_COLUMNS + " FROM outbox ORDER BY mail_id");
    while (statement.step())
        mails.push_back(mailFrom(statement));
    return mails;
}

std::vector<std::int64_t> Outbox::due(std::int64_t now, int limit)
{
    std::vector<std::int64_t> ids;
    // This only lists candidates and reserves nothing; the caller must still claim each one. A
    // claim that has run out no longer hides its mail, and those due longest come first.
    auto statement = m_db.query("SELECT mail_id FROM outbox WHERE sent_at IS NULL AND next_attempt_at <= ? "
                                "AND (claimed_until IS NULL OR claimed_until <= ?) ORDER BY next_attempt_at, mail_id LIMIT ?",
        now, now, limit);
    while (statement.step())
        ids.push_back(statement.integer(0));
    return ids;
}

std::optional<Mail> Outbox::claim(std::int64_t id, std::int64_t now, std::int64_t until)
{
    // One statement decides between senders, in this process or another sharing the database.
    m_db.query("UPDATE outbox SET claimed_until = ? WHERE mail_id = ? AND sent_at IS NULL "
               "AND (claimed_until IS NULL OR claimed_until <= ?)",
            until, id, now)
        .run();
    // No changed row means the mail is gone, sent or still claimed. If one sender claims at 1000
    // until 1300, another trying at 1200 changes nothing, but at 1300 it succeeds.
    if (m_db.changes() != 1)
        return std::nullopt;
    // Read after the claim, so the attempt count and texts are those of the row now held.
    auto statement = m_db.query(std::string("SELECT ") + MAIL_COLUMNS + " FROM outbox WHERE mail_id = ?", id);
    if (!statement.step())
        return std::nullopt;
    return mailFrom(statement);
}

void Outbox::markSent(const Mail& mail, std::int64_t now)
{
    // The struck text goes into a copy that serves both the row and the file; the caller's mail
    // keeps its body.
    Mail record = mail;
    record.body = struck(mail.body, mail.secret);
    m_db.query("UPDATE outbox SET sent_at = ?, claimed_until = NULL, attempts = attempts + 1, last_error = NULL, "
               "body = ?, secret = NULL WHERE mail_id = ?",
            now, record.body, mail.id)
        .run();
    // Without a secret the body is unchanged, so the file from send already holds the right text.
    // Otherwise it is replaced under the same name.
    if (!mail.secret.empty() && !m_folder.empty())
        writeFile(std::filesystem::path(m_folder) / mail.fileName, mailText(record));
}

void Outbox::markFailed(const Mail& mail, std::int64_t retryAt, const std::string& error)
{
    // Clearing the claim leaves next_attempt_at alone to decide when the mail is due. Body and
    // secret stay, as the next try must send the full text.
    m_db.query("UPDATE outbox SET claimed_until = NULL, attempts = attempts + 1, next_attempt_at = ?, last_error = ? "
               "WHERE mail_id = ?",
            retryAt, error, mail.id)
        .run();
}

void printOutbox(const std::vector<Mail>& mails, std::ostream& out)
{
    if (mails.empty())
        out << "The outbox is empty.\n";
    for (const auto& mail : mails) {
        out << "#" << mail.id << " (" << mail.fileName << ") ";
        // Tested before the attempts, because a sent mail has a count above zero too.
        if (mail.sentAt)
            out << "sent " << formatUtc(*mail.sentAt);
        else if (mail.attempts > 0)
            out << "waiting after " << mail.attempts << " tries: " << mail.lastError;
        else
            out << "waiting";
        out << "\n" << mailText(mail) << "\n----\n";
    }
}

}
