/*
 * Keeps the device preferences as one JSON object in memory, read from the file at construction
 * and written back whole on each change. The setters go through store, which changes the copy,
 * saves it and rolls back on refusal. The getters read only the copy, through valueOf.
 */
#include "app/scripts/shell/SettingsManager.h"

namespace app {

SettingsManager::SettingsManager(platform::Documents& documents)
    : m_saveFile(documents, DEVICE_SETTINGS_FILE)
{
    initialize();
}

void SettingsManager::initialize()
{
    m_fourColorIdentifier = "fourColorDeck";
    // Calling this again replaces the copy with what the file then gives.
    m_settings = m_saveFile.get();
}

bool SettingsManager::setFourColor(bool flag)
{
    return store(m_fourColorIdentifier, flag);
}

bool SettingsManager::setGameScreenRefresh(bool flag)
{
    return store(m_refreshIdentifier, flag);
}

// A refused write is undone in the copy too, so a later getter or save never claims what the file lacks.
bool SettingsManager::store(const std::string& key, bool flag)
{
    nlohmann::json before = valueOf(key);
    m_settings[key] = flag;
    if (save())
        return true;
    // Null means the key was not there, so it is removed again instead of being left behind as a
    // null entry.
    if (before.is_null())
        m_settings.erase(key);
    else
        m_settings[key] = before;
    return false;
}

nlohmann::json SettingsManager::getFourColor() const
{
    return valueOf(m_fourColorIdentifier);
}

nlohmann::json SettingsManager::getGameScreenRefresh() const
{
    return valueOf(m_refreshIdentifier);
}

bool SettingsManager::save()
{
    return m_saveFile.save(m_settings);
}

nlohmann::json SettingsManager::valueOf(const std::string& key) const
{
    auto found = m_settings.find(key);
    return found == m_settings.end() ? nlohmann::json() : *found;
}

}
