/*
 * Checks the default configuration and the rules for replacing its base URL. setBaseUrl returns
 * nothing when it accepts an address and a message when it refuses one.
 */
#include "app/config/AppConfig.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellConfig, DefaultsComeFromTheBuildSettings)
{
    app::AppConfig config = app::defaultConfig();
    EXPECT_EQ(config.m_version, 217);
    EXPECT_EQ(config.m_requestKey.size(), 15u);
    EXPECT_EQ(config.m_passwordSalt.size(), 11u);
    EXPECT_FALSE(config.m_baseUrl.empty());
    EXPECT_EQ(config.m_contentScale, 1.0);
}

TEST(ShellConfig, BaseUrlIsCheckedWhereItEnters)
{
    struct Case {
        const char* url;
        const char* accepted; // nullptr: refused
    };
    // Accepted addresses use http or https, name a host and end in the tarrowind path; one
    // trailing slash is dropped. A query, another path or a missing host is refused.
    const Case cases[] = {
        { "http://127.0.0.1:9000/tarrowind", "http://127.0.0.1:9000/tarrowind" },
        { "https://games.example/api/tarrowind/", "https://games.example/api/tarrowind" },
        { "http://127.0.0.1:9000/", nullptr },
        { "http://127.0.0.1:9000", nullptr },
        { "http://127.0.0.1:9000/other", nullptr },
        { "ftp://host/tarrowind", nullptr },
        { "127.0.0.1/tarrowind", nullptr },
        { "http:///tarrowind", nullptr },
        { "http://host/tarrowind?x=1", nullptr },
        { "", nullptr },
    };
    for (const Case& c : cases) {
        app::AppConfig config = app::defaultConfig();
        // Kept so that a refusal can be shown to leave the configuration as it was.
        std::string before = config.m_baseUrl;
        auto refusal = app::setBaseUrl(config, c.url);
        if (c.accepted) {
            EXPECT_FALSE(refusal.has_value()) << c.url;
            EXPECT_EQ(config.m_baseUrl, c.accepted);
        } else {
            ASSERT_TRUE(refusal.has_value()) << c.url;
            // The message must quote the refused address.
            EXPECT_NE(refusal->find(c.url), std::string::npos);
            EXPECT_EQ(config.m_baseUrl, before) << c.url;
        }
    }
}

}
