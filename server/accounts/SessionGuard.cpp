/*
 * Ties a request to the player of its session. sessionsOf builds the store with the idle limit
 * turned from days into seconds, and requireSession looks the token up there before comparing the
 * players the form names.
 */
#include "server/accounts/SessionGuard.h"

#include "server/http/Reply.h"

namespace accounts {

namespace {

constexpr const char* NAMED_PLAYER_FIELDS[] = { "playerID", "fromPlayerID" };

}

SessionStore sessionsOf(http::RequestContext& context)
{
    return SessionStore(context.db, std::int64_t(context.config.sessionExpiryDays) * DAY);
}

std::string requireSession(const http::Form& form, http::RequestContext& context)
{
    auto player = sessionsOf(context).playerOf(form.get("session"), context.now());
    if (!player)
        throw http::Refusal::relogin();
    for (const char* field : NAMED_PLAYER_FIELDS) {
        // A field that is absent passes; one that is present must match.
        auto named = form.find(field);
        if (named && *named != *player)
            throw http::Refusal::relogin();
    }
    return *player;
}

}
