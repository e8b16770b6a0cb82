#pragma once
// Mail the server sends: a row in the outbox table and one file per mail in the mail folder.
// Nothing is handed to a shell or a mail program.

#include "server/store/Database.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace accounts {

struct Mail {
    std::int64_t id { 0 };
    std::string recipient;
    std::string subject;
    std::string body;
    std::string fileName;
    std::int64_t createdAt { 0 };
};

class Outbox {
public:
    Outbox(store::Database& db, std::string folder);

    // Part of the caller's transaction; the file is written at once (throws when it cannot be).
    void send(const std::string& recipient, const std::string& subject, const std::string& body, std::int64_t now);
    std::vector<Mail> all();

private:
    store::Database& m_db;
    std::string m_folder;
};

void printOutbox(const std::vector<Mail>& mails, std::ostream& out);

// "2024-05-06 07:08:09 UTC"
std::string formatUtc(std::int64_t seconds);

}
