#pragma once
// The scripts of the way in, and their entries in the server's tables.

#include "server/http/Script.h"

namespace accounts {

http::Reply login(const http::Form& form, http::RequestContext& context);
http::Reply createLogin(const http::Form& form, http::RequestContext& context);
http::Reply resetPassword(const http::Form& form, http::RequestContext& context);
http::Reply changePassword(const http::Form& form, http::RequestContext& context);
http::Reply registerDevice(const http::Form& form, http::RequestContext& context);
http::Reply logout(const http::Form& form, http::RequestContext& context);

// GET confirm.php?token=...: the link mailed by account creation.
http::Page confirmPage(const http::PageRequest& request, http::RequestContext& context);

// Sets the scripts and the page above under their names as the app sends them.
inline void addAccountScripts(http::ScriptTable& scripts, http::PageTable& pages)
{
    scripts["login.php"] = login;
    scripts["createLogin.php"] = createLogin;
    scripts["resetPassword.php"] = resetPassword;
    scripts["changePassword.php"] = changePassword;
    scripts["registerDevice.php"] = registerDevice;
    scripts["logout.php"] = logout;
    pages["confirm.php"] = confirmPage;
}

}
