/*
 * Answers with the lifetime board; the caller's id is dropped because the board does not depend on
 * it.
 */
#include "server/social/SocialScripts.h"

#include "server/accounts/SessionGuard.h"
#include "server/social/Leaderboards.h"

namespace social {

http::Reply getLeaderboard(const http::Form& form, http::RequestContext& context)
{
    accounts::requireSession(form, context);
    return lifetimeBoard(context.db);
}

}
