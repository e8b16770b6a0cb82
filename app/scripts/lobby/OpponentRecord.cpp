/*
 * Turns a reply's JSON array into opponent records that tolerate missing fields.
 * opponentsFromReply parses the text and hands each object to fromJson, which keeps the raw object
 * and copies the fields the rows need out of it. isRandom reads the raw object again, so that
 * object must stay with the copied fields.
 */
#include "app/scripts/lobby/OpponentRecord.h"

#include "app/scripts/lobby/GameListEntry.h"

namespace app {

namespace {

std::string textOf(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    // An absent or null key reads as empty text: a record whose won and loss show as 3 and 1 but
    // which has no tie gives "3/1/ ".
    if (found == object.end() || found->is_null())
        return "";
    return shownValue(*found);
}

}

std::string WinLossRecord::text() const
{
    return won + "/" + loss + "/" + tie + " ";
}

std::optional<WinLossRecord> WinLossRecord::first(const nlohmann::json& records)
{
    if (!records.is_array() || records.empty() || !records[0].is_object() || !records[0].contains("won"))
        return std::nullopt;
    const nlohmann::json& first = records[0];
    return WinLossRecord { textOf(first, "won"), textOf(first, "loss"), textOf(first, "tie") };
}

bool OpponentRecord::isRandom() const
{
    auto found = record.find("playerID");
    // Comparing as a double accepts -1 and -1.0, but the text "-1" does not mark a random row.
    return found != record.end() && found->is_number() && found->get<double>() == RANDOM;
}

OpponentRecord OpponentRecord::fromJson(const nlohmann::json& record)
{
    OpponentRecord opponent;
    // Anything but an object becomes an empty one, because value() throws on other types.
    opponent.record = record.is_object() ? record : nlohmann::json::object();
    const nlohmann::json& r = opponent.record;
    opponent.playerID = textOf(r, "player_id");
    opponent.alias = textOf(r, "alias");
    opponent.avatarID = r.value("avatar_id", nlohmann::json());
    auto location = r.find("location");
    if (location != r.end() && location->is_string())
        opponent.location = location->get<std::string>();
    opponent.overall = WinLossRecord::first(r.value("overallRecord", nlohmann::json()));
    opponent.versus = WinLossRecord::first(r.value("vsRecord", nlohmann::json()));
    return opponent;
}

nlohmann::json OpponentRecord::randomRecord()
{
    return { { "playerID", RANDOM }, { "alias", RANDOM_OPPONENT }, { "avatar_id", -1 } };
}

std::vector<OpponentRecord> opponentsFromReply(const std::string& body)
{
    nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    std::vector<OpponentRecord> opponents;
    if (!reply.is_array())
        return opponents;
    for (const nlohmann::json& element : reply) {
        if (element.is_object())
            opponents.push_back(OpponentRecord::fromJson(element));
    }
    return opponents;
}

}
