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
    m_settings = m_saveFile.get();
}

void SettingsManager::setFourColor(bool flag)
{
    m_settings[m_fourColorIdentifier] = flag;
    save();
}

void SettingsManager::setGameScreenRefresh(bool flag)
{
    m_settings[m_refreshIdentifier] = flag;
    save();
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
