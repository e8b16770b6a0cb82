/*
 * Reads and writes chat messages, one SQL statement per method. It opens no transaction, so a
 * caller that needs several steps to hold together must open one around them. A message counts as
 * unread while read_at is NULL: markRead fills it in, and friendList and unreadCounts count the
 * rows where it is still missing.
 */
#include "server/social/ChatStore.h"

#include "server/social/Weeks.h"

namespace social {

std::optional<std::string> ChatStore::senderOf(const std::string& messageID)
{
    auto statement = m_db.query("SELECT from_id FROM chat_messages WHERE message_id = ?", messageID);
    if (!statement.step())
        return std::nullopt;
    return statement.text(0);
}

// sequence and read_at are not named here and are left to the table's own definition; the reading
// methods rely on both.
void ChatStore::insert(const ChatMessageRow& row)
{
    m_db.query("INSERT INTO chat_messages (message_id, from_id, to_id, message, sent_at) VALUES (?, ?, ?, ?, ?)",
            row.messageID, row.fromID, row.toID, row.message, row.sentAt)
        .run();
}

// Only messages from the partner to the reader change. The NULL condition keeps the first reading
// time, so a repeated call alters nothing.
void ChatStore::markRead(const std::string& readerID, const std::string& partnerID, std::int64_t now)
{
    m_db.query("UPDATE chat_messages SET read_at = ? WHERE to_id = ? AND from_id = ? AND read_at IS NULL", now,
            readerID, partnerID)
        .run();
}

nlohmann::ordered_json ChatStore::conversation(const std::string& playerID, const std::string& partnerID)
{
    // In the order stored, not by the times: the clocks of several instances may disagree, or step back.
    auto statement = m_db.query("SELECT from_id, sent_at, message FROM chat_messages "
                                "WHERE (from_id = ?1 AND to_id = ?2) OR (from_id = ?2 AND to_id = ?1) "
                                "ORDER BY sequence DESC",
        playerID, partnerID);
    auto messages = nlohmann::ordered_json::array();
    while (statement.step()) {
        nlohmann::ordered_json message;
        message["from_id"] = statement.text(0);
        message["date_sent"] = utcDateTime(statement.integer(1));
        message["message"] = statement.text(2);
        messages.push_back(std::move(message));
    }
    return messages;
}

nlohmann::ordered_json ChatStore::friendList(const std::string& playerID)
{
    // Each message is filed under whichever side is not the player, so both directions form one
    // group. Two messages sent to B and three received, one of them unread, give one row for B
    // with unread 1 and the highest sequence of the five. The first sort key is merely whether
    // unread is above zero: a partner with one unread message and a later sequence comes before
    // one with five. The join drops partners who have no account row.
    auto statement = m_db.query(R"sql(
        WITH partners AS (
            SELECT CASE WHEN from_id = ?1 THEN to_id ELSE from_id END AS partner_id,
                   SUM(CASE WHEN to_id = ?1 AND read_at IS NULL THEN 1 ELSE 0 END) AS unread,
                   MAX(sequence) AS latest
            FROM chat_messages
            WHERE from_id = ?1 OR to_id = ?1
            GROUP BY partner_id)
        SELECT a.player_id, a.alias, a.avatar, p.unread
        FROM partners p JOIN accounts a ON a.player_id = p.partner_id
        ORDER BY p.unread > 0 DESC, p.latest DESC)sql",
        playerID);
    auto friends = nlohmann::ordered_json::array();
    while (statement.step()) {
        nlohmann::ordered_json partner;
        partner["id"] = statement.text(0);
        partner["alias"] = statement.text(1);
        partner["avatar_id"] = statement.text(2);
        partner["message_count"] = statement.integer(3);
        friends.push_back(std::move(partner));
    }
    return friends;
}

nlohmann::ordered_json ChatStore::unreadCounts(const std::string& playerID)
{
    auto statement = m_db.query("SELECT from_id, COUNT(*) FROM chat_messages WHERE to_id = ? AND read_at IS NULL "
                                "GROUP BY from_id ORDER BY from_id",
        playerID);
    // Starts as an object, since a default JSON value would come out as null when there are no
    // rows.
    auto counts = nlohmann::ordered_json::object();
    while (statement.step())
        counts[statement.text(0)] = statement.integer(1);
    return counts;
}

}
