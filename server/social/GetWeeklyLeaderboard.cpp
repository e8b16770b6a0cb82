/*
 * Reads four required switches and answers with one of the two weekly boards, for this week or the
 * last. A missing or malformed switch is refused before any board is read.
 */
#include "server/social/SocialScripts.h"

#include "server/accounts/SessionGuard.h"
#include "server/social/Checks.h"
#include "server/social/Leaderboards.h"
#include "server/social/Weeks.h"

namespace social {

http::Reply getWeeklyLeaderboard(const http::Form& form, http::RequestContext& context)
{
    accounts::requireSession(form, context);
    const bool lastWeek = requireSwitch(form, "lastWeek");
    WeekFilter week;
    week.pineapple = requireSwitch(form, "pineapple");
    week.jokers = requireSwitch(form, "jokers");
    const bool pointsPerRound = requireSwitch(form, "pointsPerRound");
    // On a Wednesday, lastWeek "0" gives the Monday two days back and "1" the Monday nine days
    // back.
    week.start = weekStart(context.now()) - (lastWeek ? SECONDS_PER_WEEK : 0);
    return pointsPerRound ? pointsPerRoundBoard(context.db, week) : weeklyWinBoard(context.db, week);
}

}
