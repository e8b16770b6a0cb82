#pragma once
// The server put together: every family's scripts and pages in the tables the HTTP server serves.

#include "server/http/Script.h"

namespace server {

void addAllScripts(http::ScriptTable& scripts, http::PageTable& pages);

}
