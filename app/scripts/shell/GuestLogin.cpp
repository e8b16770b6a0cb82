/*
 * Turns a guest record into JSON and back, and forms guest aliases. Unset optional fields are left
 * out of the JSON rather than written as null.
 */
#include "app/scripts/shell/GuestLogin.h"

#include "app/scripts/shell/Reply.h"

namespace app {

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
    std::optional<std::string> playerID = textField(record, "playerID");
    if (!playerID || playerID->empty())
        return std::nullopt;
    // Only the id is required; the other three may stay unset.
    return GuestLogin { *playerID, textField(record, "secret"), textField(record, "alias"), textField(record, "session") };
}

std::string guestAlias(int guestNumber)
{
    // Neither padded nor checked: 100000 gives "Guest100000", 42 would give "Guest42".
    return "Guest" + std::to_string(guestNumber);
}

}
