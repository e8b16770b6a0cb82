#pragma once
// A test server's setup for tests of the HTTP front: an echo script, which answers the form's
// `text`, and short time bounds.

#include "server/http/GameServer.h"

#include <chrono>

namespace servertest {

inline void withEchoScript(http::ServerSetup& setup)
{
    setup.requestTimeout = std::chrono::seconds(1);
    setup.idleTimeout = std::chrono::seconds(3);
    setup.scripts["echo.php"] = [](const http::Form& form, http::RequestContext&) {
        http::Reply reply;
        reply["result"] = true;
        reply["text"] = form.get("text");
        return reply;
    };
}

}
