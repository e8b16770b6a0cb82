#pragma once
// What a handler may use while it answers one request.

#include "server/http/Clock.h"
#include "server/http/Config.h"
#include "server/http/RequestLog.h"
#include "server/store/Database.h"

#include <cstdint>
#include <string>

namespace http {

struct RequestContext {
    store::Database& db;    // this thread's connection; writes go inside a store::Transaction
    const Clock& clock;
    const Config& config;   // baseUrl is always set here
    RequestLog& log;
    std::string peer {};   // the client's address (see clientAddress); empty when not known

    std::int64_t now() const { return clock.now(); }
};

}
