#include "app/scripts/shell/GuestLogin.h"

namespace app {

namespace {

std::optional<std::string> textAt(const nlohmann::json& record, const char* key)
{
    auto found = record.find(key);
    if (found == record.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

}

nlohmann::json GuestLogin::toJson() const
{
    nlohmann::json record = { { "playerID", playerID } };
    if (secret)
        record["secret"] = *secret;
    if (alias)
        record["alias"] = *alias;
    if (session)
        record["session"] = *session;
    return record;
}

std::optional<GuestLogin> GuestLogin::fromJson(const nlohmann::json& record)
{
    if (!record.is_object())
        return std::nullopt;
    std::optional<std::string> playerID = textAt(record, "playerID");
    if (!playerID || playerID->empty())
        return std::nullopt;
    return GuestLogin { *playerID, textAt(record, "secret"), textAt(record, "alias"), textAt(record, "session") };
}

std::string guestAlias(int guestNumber)
{
    return "Guest" + std::to_string(guestNumber);
}

}
