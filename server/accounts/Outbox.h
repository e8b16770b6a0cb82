#pragma once
// Mail the server sends: a row in the outbox table and one file per mail in the mail folder, both
// kept as the record. With a relay set, MailSender hands each waiting mail on and then strikes its
// secret (the mailed password or link token, which the account tables hold only as hashes) from the
// row and the file. Nothing is handed to a shell or a mail program.

#include "server/store/Database.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace accounts {

// What a sent mail's record shows where its secret was.
inline constexpr const char* STRUCK_SECRET = "[removed once sent]";

struct Mail {
    std::int64_t id { 0 };
    std::string recipient;
    std::string subject;
    std::string body;
    std::string fileName;
    std::int64_t createdAt { 0 };
    std::optional<std::int64_t> sentAt {};
    int attempts { 0 };
    std::string lastError {};
    std::string secret {};   // empty once sent
};

class Outbox {
public:
    Outbox(store::Database& db, std::string folder);

    // Part of the caller's transaction; the file is written at once (throws when it cannot be, leaving
    // no part of it). `secret` is the text of the body to strike once the mail is sent.
    void send(const std::string& recipient, const std::string& subject, const std::string& body, std::int64_t now,
        const std::string& secret = "");
    std::vector<Mail> all();

    // For a sender: the ids of mails waiting whose next try is due and that no sender holds.
    std::vector<std::int64_t> due(std::int64_t now, int limit);
    // Takes the mail for one sender until `until`; nothing when another sender has it or it is sent.
    std::optional<Mail> claim(std::int64_t id, std::int64_t now, std::int64_t until);
    // The relay took it: the secret is struck from the row and the file.
    void markSent(const Mail& mail, std::int64_t now);
    // Kept, to be tried again at `retryAt`.
    void markFailed(const Mail& mail, std::int64_t retryAt, const std::string& error);

private:
    store::Database& m_db;
    std::string m_folder;
};

// Makes the folder (and its parents) when missing; the folder itself is left readable by its owner only.
void prepareMailFolder(const std::string& folder);

void printOutbox(const std::vector<Mail>& mails, std::ostream& out);

// "2024-05-06 07:08:09 UTC", or the time in another strftime format.
std::string formatUtc(std::int64_t seconds, const char* format = "%Y-%m-%d %H:%M:%S UTC");
// The record's text of a mail: To, Subject and Date lines, a blank line, the body.
std::string mailText(const Mail& mail);

}
