#include "app/scripts/shell/Reply.h"

namespace app {

nlohmann::json parseReply(const std::string& body)
{
    return nlohmann::json::parse(body, nullptr, false);
}

const nlohmann::json& fieldOf(const nlohmann::json& object, std::string_view key)
{
    static const nlohmann::json NONE;
    if (!object.is_object())
        return NONE;
    auto found = object.find(key);
    return found == object.end() ? NONE : *found;
}

std::optional<std::string> textField(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json& value = fieldOf(object, key);
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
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
    return result.is_string() ? result.get<std::string>() : result.dump();
}

std::optional<std::string> replyMessage(const nlohmann::json& reply)
{
    std::optional<std::string> message = textField(reply, "message");
    if (message && message->empty())
        return std::nullopt;
    return message;
}

}
