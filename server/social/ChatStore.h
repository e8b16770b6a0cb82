#pragma once
// The chat_messages table: conversations between two players and their unread marks.

#include "server/store/Database.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace social {

struct ChatMessageRow {
    std::string messageID;
    std::string fromID;
    std::string toID;
    std::string message;
    std::int64_t sentAt { 0 };
};

class ChatStore {
public:
    explicit ChatStore(store::Database& db) : m_db(db) { }

    // The sender of the message stored under the id, if any.
    std::optional<std::string> senderOf(const std::string& messageID);
    void insert(const ChatMessageRow& row);
    // Marks what the partner sent to the reader as read.
    void markRead(const std::string& readerID, const std::string& partnerID, std::int64_t now);

    // Both directions, newest first, as `ChatMessage` objects.
    nlohmann::ordered_json conversation(const std::string& playerID, const std::string& partnerID);
    // Every partner of the player as a `ChatFriend`: those with unread messages first, then by the
    // latest message either way.
    nlohmann::ordered_json friendList(const std::string& playerID);
    // Sender id -> unread messages to the player; empty when there are none.
    nlohmann::ordered_json unreadCounts(const std::string& playerID);

private:
    store::Database& m_db;
};

}
