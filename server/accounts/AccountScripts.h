#pragma once
// The scripts of the way in; registered in server/http/Scripts.cpp.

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

}
