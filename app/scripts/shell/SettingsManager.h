#pragma once
// The device preferences, the four-colour deck and the table refresh, in the device settings file.

#include "app/scripts/shell/SaveToFile.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace app {

inline constexpr const char* DEVICE_SETTINGS_FILE = "halvermoss_gen2.txt";

class SettingsManager {
public:
    explicit SettingsManager(platform::Documents& documents);

    void initialize();
    // False when the file refused the write; the preference then stays as the file holds it.
    bool setFourColor(bool flag);
    bool setGameScreenRefresh(bool flag);
    // Absent (null) when never set; callers treat absent as off.
    nlohmann::json getFourColor() const;
    nlohmann::json getGameScreenRefresh() const;
    bool save();

private:
    nlohmann::json valueOf(const std::string& key) const;
    bool store(const std::string& key, bool flag);

    std::string m_fourColorIdentifier;
    std::string m_refreshIdentifier { "gameRefresh" };
    SaveToFile m_saveFile;
    nlohmann::json m_settings = nlohmann::json::object();
};

}
