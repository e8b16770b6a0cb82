#pragma once
// The one list of the server's scripts and pages.

#include "server/http/Script.h"

namespace http {

ScriptTable defaultScripts();
PageTable defaultPages();

}
