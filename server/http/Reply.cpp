#include "server/http/Reply.h"

namespace http {

Reply refusal(const std::string& message)
{
    Reply reply;
    reply["result"] = false;
    reply["message"] = message;
    return reply;
}

Reply reloginRefusal()
{
    Reply reply = refusal(RELOGIN_MESSAGE);
    reply["relogin"] = true;
    return reply;
}

std::string dumpReply(const Reply& reply)
{
    return reply.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}
