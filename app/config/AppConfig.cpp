/*
 * Builds the configuration from the build settings, lets the base URL be replaced, and derives the
 * history address to match. defaultConfig comes first and setBaseUrl may then change its result.
 * historyUrl computes its answer at each call, so it follows whichever base URL is in force by
 * then.
 */
#include "app/config/AppConfig.h"

#include "BuildSettings.h"

namespace app {

namespace {

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test must come first: for a text shorter than the suffix the unsigned subtraction
    // would wrap and compare would throw.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}

AppConfig defaultConfig()
{
    AppConfig config;
    config.m_version = buildsettings::VERSION;
    config.m_baseUrl = buildsettings::BASE_URL;
    config.m_requestKey = buildsettings::REQUEST_KEY;
    config.m_passwordSalt = buildsettings::PASSWORD_SALT;
    config.m_appID = buildsettings::APP_ID;
    config.m_storeID = buildsettings::STORE_ID;
    config.m_pushSender = buildsettings::PUSH_SENDER;
    config.m_websiteUrl = buildsettings::WEBSITE_URL;
    config.m_eulaUrl = buildsettings::EULA_URL;
    config.m_historyUrl = buildsettings::HISTORY_URL;
    config.m_devPlayer1 = buildsettings::DEV_PLAYER1;
    config.m_devPlayer2 = buildsettings::DEV_PLAYER2;
    config.m_devLabel1 = buildsettings::DEV_LABEL1;
    return config;
}

std::optional<std::string> setBaseUrl(AppConfig& config, const std::string& url)
{
    std::string trimmed = url;
    while (endsWith(trimmed, "/"))
        trimmed.pop_back();
    if (!startsWith(trimmed, "http://") && !startsWith(trimmed, "https://"))
        return "The game server's base URL must start with http:// or https://: " + url;
    std::string::size_type hostStart = trimmed.find("://") + 3;
    std::string::size_type pathStart = trimmed.find('/', hostStart);
    if (pathStart == hostStart || trimmed.find_first_of("?#") != std::string::npos)
        return "The game server's base URL is not a plain address: " + url;
    if (pathStart == std::string::npos || !endsWith(trimmed, "/tarrowind"))
        return "The game server's base URL must end in /tarrowind: " + url;
    config.m_baseUrl = trimmed;
    return std::nullopt;
}

std::string historyUrl(const AppConfig& config)
{
    const std::string builtIn = buildsettings::BASE_URL;
    // The added slash keeps a sibling such as "/tarrowind2/log" from matching. On a match only the
    // part after the built-in base, such as "/log", is kept.
    if (startsWith(config.m_historyUrl, builtIn + "/"))
        return config.m_baseUrl + config.m_historyUrl.substr(builtIn.size());
    return config.m_historyUrl;
}

}
