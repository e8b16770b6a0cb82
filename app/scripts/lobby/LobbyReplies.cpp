/*
 * Sorts a script's reply into refused, accepted or neither by parsing its text and looking at
 * `result`; a malformed reply is neither.
 */
#include "app/scripts/lobby/LobbyReplies.h"

#include <nlohmann/json.hpp>

namespace app {

namespace {

std::optional<nlohmann::json> resultOf(const std::string& body)
{
    // Parsing without exceptions turns bad text into a discarded value, which then fails the
    // object test.
    nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    if (!reply.is_object() || !reply.contains("result"))
        return std::nullopt;
    return reply["result"];
}

}

std::optional<std::string> refusalMessage(const std::string& body)
{
    std::optional<nlohmann::json> result = resultOf(body);
    if (!result || !(*result == false || *result == 0 || *result == "0"))
        return std::nullopt;
    nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    auto message = reply.find("message");
    // A refusal without a text message still gives an engaged, empty string, so it stays distinct
    // from no refusal.
    if (message == reply.end() || !message->is_string())
        return std::string();
    return message->get<std::string>();
}

bool isAccepted(const std::string& body)
{
    std::optional<nlohmann::json> result = resultOf(body);
    return result && (*result == true || *result == 1 || *result == "1");
}

}
