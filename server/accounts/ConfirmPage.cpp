/*
 * Answers the mailed link: it checks the token's form, looks it up, then confirms the account and
 * spends the token in one transaction. The outcome is always shown as a web page.
 */
#include "server/accounts/AccountScripts.h"

#include "server/accounts/AccountStore.h"
#include "server/accounts/ConfirmTokens.h"
#include "server/accounts/FieldChecks.h"

namespace accounts {

namespace {

constexpr const char* TITLE = "Tarrowind";

}

http::Page confirmPage(const http::PageRequest& request, http::RequestContext& context)
{
    const std::string& token = request.fields.get("token");
    if (!isLowerHex(token, 64))
        return http::htmlPage(404, TITLE, "This link is not valid.  Please use the link in your email exactly as it was sent.");

    store::Transaction transaction(context.db);
    ConfirmTokens tokens(context.db);
    auto found = tokens.find(token);
    if (!found)
        return http::htmlPage(404, TITLE, "This link is not valid.  Please use the link in your email exactly as it was sent.");
    // Opening the link a second time is answered as a success, since the account was confirmed
    // when the token was spent.
    if (found->used)
        return http::htmlPage(200, TITLE, "Your account is already finished.  You can log in with the app.");
    // Both writes share the commit, so a token is not spent while its account stays unconfirmed.
    AccountStore(context.db).confirm(found->playerID);
    tokens.markUsed(token, context.now());
    transaction.commit();
    return http::htmlPage(200, TITLE, "Your account is ready.  You can now log in with the app.");
}

}
