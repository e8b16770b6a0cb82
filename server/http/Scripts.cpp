#include "server/http/Scripts.h"

#include "server/accounts/AccountScripts.h"

namespace http {

// Add each new script here, one line, under its name as the app sends it.
ScriptTable defaultScripts()
{
    return {
        { "login.php", accounts::login },
        { "createLogin.php", accounts::createLogin },
        { "resetPassword.php", accounts::resetPassword },
        { "changePassword.php", accounts::changePassword },
        { "registerDevice.php", accounts::registerDevice },
    };
}

PageTable defaultPages()
{
    return {
        { "confirm.php", accounts::confirmPage },
    };
}

}
