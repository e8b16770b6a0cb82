#include "server/accounts/Outbox.h"

#include "server/accounts/Crypto.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace accounts {

namespace {

std::string mailText(const Mail& mail)
{
    return "To: " + mail.recipient + "\nSubject: " + mail.subject + "\nDate: " + formatUtc(mail.createdAt) + "\n\n" + mail.body;
}

// Written beside its final name, then renamed, so a reader never sees half a mail.
void writeFile(const std::filesystem::path& path, const std::string& text)
{
    auto temporary = path;
    temporary += ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
        file.flush();
        if (!file)
            throw std::runtime_error("cannot write mail file " + temporary.string());
    }
    std::filesystem::rename(temporary, path);
}

}

std::string formatUtc(std::int64_t seconds)
{
    std::time_t time = std::time_t(seconds);
    std::tm parts {};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

Outbox::Outbox(store::Database& db, std::string folder)
    : m_db(db)
    , m_folder(std::move(folder))
{
}

void Outbox::send(const std::string& recipient, const std::string& subject, const std::string& body, std::int64_t now)
{
    Mail mail { 0, recipient, subject, body, "mail-" + std::to_string(now) + "-" + randomHex(8) + ".txt", now };
    m_db.query("INSERT INTO outbox (recipient, subject, body, file_name, created_at) VALUES (?, ?, ?, ?, ?)",
            mail.recipient, mail.subject, mail.body, mail.fileName, mail.createdAt)
        .run();
    std::filesystem::create_directories(m_folder);
    writeFile(std::filesystem::path(m_folder) / mail.fileName, mailText(mail));
}

std::vector<Mail> Outbox::all()
{
    std::vector<Mail> mails;
    auto statement = m_db.query("SELECT mail_id, recipient, subject, body, file_name, created_at FROM outbox ORDER BY mail_id");
    while (statement.step())
        mails.push_back({ statement.integer(0), statement.text(1), statement.text(2), statement.text(3), statement.text(4), statement.integer(5) });
    return mails;
}

void printOutbox(const std::vector<Mail>& mails, std::ostream& out)
{
    if (mails.empty())
        out << "The outbox is empty.\n";
    for (const auto& mail : mails)
        out << "#" << mail.id << " (" << mail.fileName << ")\n" << mailText(mail) << "\n----\n";
}

}
