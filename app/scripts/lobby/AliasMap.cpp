/*
 * Turns alias JSON into a map that can be asked for a player's name and avatar, and moves its text
 * in and out of the settings. Both factories end in fromJson, so an AliasMap always wraps an
 * object, and the lookups share one entry check.
 */
#include "app/scripts/lobby/AliasMap.h"

#include "app/scripts/shell/SaveToFile.h"

namespace app {

std::optional<AliasMap> AliasMap::fromText(const std::string& text)
{
    // With exceptions off, malformed text parses to a discarded value, which is no object and so
    // gives no map.
    return fromJson(nlohmann::json::parse(text, nullptr, false));
}

std::optional<AliasMap> AliasMap::fromJson(const nlohmann::json& map)
{
    if (!map.is_object())
        return std::nullopt;
    return AliasMap(map);
}

const nlohmann::json* AliasMap::entry(const std::string& playerID) const
{
    auto found = m_map.find(playerID);
    if (found == m_map.end() || !found->is_object())
        return nullptr;
    auto alias = found->find("alias");
    if (alias == found->end() || !alias->is_string())
        return nullptr;
    // Points into m_map, so it is good only while this AliasMap lives.
    return &*found;
}

bool AliasMap::has(const std::string& playerID) const
{
    return entry(playerID) != nullptr;
}

std::optional<std::string> AliasMap::alias(const std::string& playerID) const
{
    const nlohmann::json* found = entry(playerID);
    if (!found)
        return std::nullopt;
    return found->at("alias").get<std::string>();
}

nlohmann::json AliasMap::avatar(const std::string& playerID) const
{
    const nlohmann::json* found = entry(playerID);
    if (!found)
        return nullptr;
    return found->value("avatar", nlohmann::json());
}

AliasCache readAliasCache(const std::optional<SaveToFile>& settings)
{
    if (!settings)
        return {};
    nlohmann::json stored = settings->get();
    auto found = stored.find(ALIASES_SETTING);
    if (found == stored.end() || !found->is_string() || found->get<std::string>() == "null")
        return {};
    // Stored text such as "[1]" gives isStored true with no map, unlike the empty result above,
    // where both say nothing is there.
    return { true, AliasMap::fromText(found->get<std::string>()) };
}

void storeAliasCache(std::optional<SaveToFile>& settings, const std::string& body)
{
    if (settings)
        settings->saveSetting(ALIASES_SETTING, body);
}

}
