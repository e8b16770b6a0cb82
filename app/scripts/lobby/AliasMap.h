#pragma once
// The lobby's cache of its players' names and avatars, from "getAliases.php" or a list reply, and its
// copy in the per-player settings under "aliases".

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace app {

class SaveToFile;

inline constexpr const char* ALIASES_SETTING = "aliases";

class AliasMap {
public:
    // None unless the text is a JSON object.
    static std::optional<AliasMap> fromText(const std::string& text);
    static std::optional<AliasMap> fromJson(const nlohmann::json& map);

    // Only entries that are objects with a text `alias` count.
    bool has(const std::string& playerID) const;
    std::optional<std::string> alias(const std::string& playerID) const;
    // The entry's `avatar` as sent; null when the player is not in the map.
    nlohmann::json avatar(const std::string& playerID) const;

private:
    explicit AliasMap(nlohmann::json map)
        : m_map(std::move(map))
    {
    }
    const nlohmann::json* entry(const std::string& playerID) const;

    nlohmann::json m_map;
};

struct AliasCache {
    // False when nothing is stored, or the stored text is "null": the map must be fetched.
    bool isStored { false };
    // Absent also when the stored text is no map: the next list build fetches it.
    std::optional<AliasMap> map {};
};

AliasCache readAliasCache(const std::optional<SaveToFile>& settings);
// Stores a "getAliases.php" reply body as it came.
void storeAliasCache(std::optional<SaveToFile>& settings, const std::string& body);

}
