/*
 * Reads replies without throwing on bodies that are not JSON: parseReply gives a discarded value,
 * and the other functions test for an object before looking up a key. refusalMessage and
 * isAccepted share resultOf, and a `result` outside their two sets, such as 2 or null, is neither
 * a refusal nor an acceptance.
 */
#include "app/scripts/shell/Reply.h"

#include "records/JsonText.h"

namespace app {

namespace {

std::optional<nlohmann::json> resultOf(const std::string& body)
{
    nlohmann::json reply = parseReply(body);
    if (!reply.is_object() || !reply.contains("result"))
        return std::nullopt;
    return reply["result"];
}

}

nlohmann::json parseReply(const std::string& body)
{
    return nlohmann::json::parse(body, nullptr, false);
}

const nlohmann::json& fieldOf(const nlohmann::json& object, std::string_view key)
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const nlohmann::json NONE;
    if (!object.is_object())
        return NONE;
    auto found = object.find(key);
    return found == object.end() ? NONE : *found;
}

std::optional<std::string> textField(const nlohmann::json& object, std::string_view key)
{
    return records::textOf(object, key);
}

std::string textField(const nlohmann::json& object, std::string_view key, const std::string& fallback)
{
    return textField(object, key).value_or(fallback);
}

std::string resultText(const nlohmann::json& reply)
{
    if (!reply.is_object() || !reply.contains("result"))
        return "";
    const nlohmann::json& result = reply["result"];
    // dump() would put quotes around a text, so texts are taken as they are; true becomes "true"
    // and 1 becomes "1".
    return result.is_string() ? result.get<std::string>() : result.dump();
}

std::optional<std::string> replyMessage(const nlohmann::json& reply)
{
    std::optional<std::string> message = textField(reply, "message");
    if (message && message->empty())
        return std::nullopt;
    return message;
}

std::optional<std::string> refusalMessage(const std::string& body)
{
    std::optional<nlohmann::json> result = resultOf(body);
    if (!result || !(*result == false || *result == 0 || *result == "0"))
        return std::nullopt;
    // A refusal without a message gives "", which still differs from none, the answer for no
    // refusal.
    return textField(parseReply(body), "message", "");
}

bool isAccepted(const std::string& body)
{
    std::optional<nlohmann::json> result = resultOf(body);
    return result && (*result == true || *result == 1 || *result == "1");
}

}
