/*
 * Turns form fields that fail a check into http::Refusal exceptions and returns the checked value
 * otherwise. requirePartner builds its refusals through refusalWith, which adds the caller's extra
 * keys.
 */
#include "server/social/Checks.h"

#include "server/accounts/AccountStore.h"

namespace social {

http::Refusal refusalWith(const std::string& message, const http::Reply& extra)
{
    http::Reply reply = http::refusal(message);
    // Extra keys are written last, so they win over a refusal key of the same name.
    for (const auto& [key, value] : extra.items())
        reply[key] = value;
    return http::Refusal(std::move(reply));
}

std::string requirePartner(const http::Form& form, http::RequestContext& context, const std::string& callerID,
    const http::Reply& extra)
{
    const std::string& partnerID = form.get("toPlayerID");
    if (partnerID == callerID)
        throw refusalWith("You cannot chat with yourself.", extra);
    // An empty id is refused without a lookup.
    if (partnerID.empty() || !accounts::AccountStore(context.db).findById(partnerID))
        throw refusalWith("That player could not be found.", extra);
    return partnerID;
}

bool requireSwitch(const http::Form& form, const std::string& name)
{
    auto value = form.find(name);
    // An absent field equals neither text, so it is refused and not taken as 0.
    if (value == "0" || value == "1")
        return *value == "1";
    throw http::Refusal("The field " + name + " must be 0 or 1.");
}

}
