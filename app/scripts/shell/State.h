#pragma once
// The one table of shared state for the whole run; start-up fills it and nothing replaces it.

#include "app/scripts/shell/AdManager.h"
#include "app/scripts/shell/Analytics.h"
#include "app/scripts/shell/PlatformManager.h"
#include "app/scripts/shell/SaveToFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace app {

inline constexpr const char* APP_FONT_NAME = "Copperplate Gothic Bold";

struct State {
    // Absent after a logout; empty before the first login.
    std::optional<std::string> m_playerID { "" };
    std::optional<std::string> m_email { "" };
    int m_version { 0 };
    std::string m_appID;
    std::optional<SaveToFile> m_settings;
    std::optional<SaveToFile> m_remember;
    std::string m_key;
    std::optional<SaveToFile> m_guest;
    std::optional<std::string> m_deviceID;
    bool m_testing { false };
    bool m_debugStatements { false };
    std::string m_font { APP_FONT_NAME };
    std::unique_ptr<AdManager> m_adManager;
    std::unique_ptr<Analytics> m_analytics;
    std::string m_url;
    std::unique_ptr<PlatformManager> m_manager;
    std::optional<int64_t> m_lastRefresh;
    // The login's session token, sent with every request; absent while nobody is logged in.
    std::optional<std::string> m_session;
};

}
