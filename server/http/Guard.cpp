#include "server/http/Guard.h"

#include "server/accounts/Crypto.h"
#include "server/accounts/SessionStore.h"
#include "server/http/Reply.h"

namespace http {

namespace {

constexpr const char* NAMED_PLAYER_FIELDS[] = { "playerID", "fromPlayerID" };

}

bool hasRequestKey(const Form& form, const Config& config)
{
    return accounts::equalsConstantTime(form.get("key"), config.requestKey);
}

std::string requireSession(const Form& form, RequestContext& context)
{
    auto player = accounts::SessionStore(context.db).playerOf(form.get("session"));
    if (!player)
        throw Refusal::relogin();
    for (const char* field : NAMED_PLAYER_FIELDS) {
        auto named = form.find(field);
        if (named && *named != *player)
            throw Refusal::relogin();
    }
    return *player;
}

}
