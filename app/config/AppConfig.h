#pragma once
// The app's configuration: build settings with the command line's overrides, checked where they enter.

#include <optional>
#include <string>
#include <vector>

namespace app {

struct AppConfig {
    int m_version { 0 };
    std::string m_baseUrl;
    std::string m_requestKey;
    std::string m_passwordSalt;
    std::string m_appID;
    std::string m_storeID;
    std::string m_pushSender;
    std::string m_websiteUrl;
    std::string m_eulaUrl;
    std::string m_historyUrl;
    std::string m_devPlayer1;
    std::string m_devPlayer2;
    std::string m_devLabel1;
    // One content unit is one device pixel; sizes come from inches or fractions of the content area.
    double m_contentScale { 1.0 };
    std::vector<std::string> m_pushTypes { "badge", "sound", "alert" };
};

AppConfig defaultConfig();

// A base URL is accepted with an http or https scheme and a path ending in "/tarrowind" (a trailing "/" is
// dropped); otherwise the reason is given and the configuration is left as it was.
std::optional<std::string> setBaseUrl(AppConfig& config, const std::string& url);

// The history page's address: one under the built-in base URL moves with the base URL the app was started
// with; one configured elsewhere stays as it is.
std::string historyUrl(const AppConfig& config);

}
