/*
 * Fills the server's script and page tables by calling each family's own registration; play adds
 * its scripts and pages separately.
 */
#include "server/Scripts.h"

#include "server/accounts/AccountScripts.h"
#include "server/play/PlayScripts.h"
#include "server/social/SocialScripts.h"

namespace server {

// A new family adds its line here.
void addAllScripts(http::ScriptTable& scripts, http::PageTable& pages)
{
    accounts::addAccountScripts(scripts, pages);
    play::addPlayScripts(scripts);
    play::addPlayPages(pages);
    social::addSocialScripts(scripts);
}

}
