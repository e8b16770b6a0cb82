// The server's config: where it is found, what a file may hold, and the example that documents it.

#include "server/http/Config.h"

#include "BuildSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using testing::HasSubstr;

// Each row drops or empties one more source, so the next in rank has to win. The check for the
// system file is passed in as a function, so the result does not depend on what the machine has
// installed.
TEST(ServerConfig, IsFoundOnTheCommandLineThenTheVariableThenTheSystemFile)
{
    struct Case {
        std::string commandLine;
        // Optional, to tell an unset variable from one set to nothing; the rows show that both
        // fall through to the system file.
        std::optional<std::string> variable;
        bool systemFileExists;
        // An empty path stands for the built-in settings, with no file to read.
        std::string path;
        std::string origin;
    };
    const std::string system = http::SYSTEM_CONFIG;
    for (const Case& c : std::vector<Case> {
             { "a.conf", "b.conf", true, "a.conf", "--config" },
             { "", "b.conf", true, "b.conf", "$TARROWIND_SERVER_CONFIG" },
             { "", "", true, system, system },
             { "", std::nullopt, true, system, system },
             { "", std::nullopt, false, "", "built-in settings" },
         }) {
        auto source = http::findConfig(c.commandLine, c.variable, [&](const std::string& path) {
            // Only the system file may be probed. A path from the command line or the variable is
            // taken as given, so a wrong one fails when it is loaded instead of being passed over
            // for the next source.
            EXPECT_EQ(path, system);
            return c.systemFileExists;
        });
        EXPECT_EQ(source.path, c.path) << c.commandLine << " " << c.variable.value_or("(unset)");
        EXPECT_EQ(source.origin, c.origin);
    }
    // With an empty path loadConfig reads no file and returns the settings of the build.
    http::Config builtin = http::loadConfig(http::ConfigSource { "", "built-in settings" });
    EXPECT_EQ(builtin.requestKey, buildsettings::REQUEST_KEY);
    EXPECT_EQ(builtin.passwordSalt, buildsettings::PASSWORD_SALT);
    EXPECT_EQ(builtin.mailFolder, "var/mail");
    EXPECT_FALSE(builtin.smtp.isSet());
}

TEST(ServerConfig, AcceptsCommentsAndDefaultsWhatItDoesNotSet)
{
    // Plain JSON has no comments, so both the line form and the inline form are tried, one before
    // the object and one inside it.
    auto config = http::parseConfig(R"(// the key and salt
        { "requestKey": "K", /* inline */ "passwordSalt": "S",
          "smtp": { "url": "smtps://relay.example:465", "from": "a@b.example", "username": "u", "password": "p" } })");
    EXPECT_EQ(config.mailFolder, "var/mail");
    EXPECT_EQ(config.pbkdf2Iterations, 100000);
    EXPECT_EQ(config.smtp.url, "smtps://relay.example:465");
    EXPECT_EQ(config.smtp.username, "u");
    EXPECT_FALSE(config.smtp.startTls);
    // The relay block sets neither of the retry times, so these are the defaults: a first wait of
    // a minute and a limit of an hour.
    EXPECT_EQ(config.smtp.retrySeconds, 60);
    EXPECT_EQ(config.smtp.maxRetrySeconds, 3600);
    EXPECT_TRUE(config.trustedProxies.empty());
    EXPECT_EQ(http::parseConfig(R"({"requestKey":"K","passwordSalt":"S","trustedProxies":["10.0.0.5","::ffff:10.0.0.6"]})").trustedProxies,
        (std::vector<std::string> { "10.0.0.5", "10.0.0.6" }));
}

// Each row breaks one rule and is otherwise valid, so its message can only come from that rule.
// Keys inside "smtp" are reported with their full path, such as "smtp.port".
TEST(ServerConfig, RefusesABadFileNamingTheKeyAndTheReason)
{
    // The two required keys without braces, so that a row can add its own after them. The row for
    // mailFolder becomes {"requestKey":"K","passwordSalt":"S","mailFolder":7}, which fails on the
    // type and not on a missing key.
    const std::string base = R"("requestKey":"K","passwordSalt":"S")";
    struct Case {
        std::string body;
        std::string message;
    };
    // Key names are case-sensitive, as the "mailfolder" row shows. Limits are checked between keys
    // too: 60 and 30 are each in range, but the longest wait may not be shorter than the first.
    for (const Case& c : std::vector<Case> {
             { "{", "config: not valid JSON" },
             { R"({"requestKey":"K"})", R"(config key "passwordSalt": missing)" },
             { "{" + base + R"(,"mailfolder":"m"})", R"(config key "mailfolder": unknown key)" },
             { "{" + base + R"(,"mailFolder":7})", R"(config key "mailFolder": must be a text)" },
             { "{" + base + R"(,"baseUrl":null})", R"(config key "baseUrl": must be a text)" },
             // Mailed links are made from it: one players cannot follow is refused at the start.
             { "{" + base + R"(,"baseUrl":"tarrowind.example/tarrowind"})", R"(config key "baseUrl": must be an http:// or https:// address)" },
             { "{" + base + R"(,"baseUrl":"https://tarrowind.example/tar rowind"})", R"(config key "baseUrl": must be an http:// or https:// address)" },
             // JSON readers keep one of two values given for a key; which one the operator meant is unknown.
             { "{" + base + R"(,"passwordSalt":"T"})", R"(config key "passwordSalt": given twice)" },
             { "{" + base + R"(,"smtp":{"url":"smtp://x","from":"a@b","url":"smtp://y"}})", R"(config key "smtp.url": given twice)" },
             { "{" + base + R"(,"smtp":"smtp://x"})", R"(config key "smtp": must be an object)" },
             { "{" + base + R"(,"smtp":{"url":"smtp://x","from":"a@b","port":25}})", R"(config key "smtp.port": unknown key)" },
             { "{" + base + R"(,"smtp":{"url":"smtp://x","from":"a@b","startTls":"yes"}})", R"(config key "smtp.startTls": must be true or false)" },
             { "{" + base + R"(,"smtp":{"url":"http://x","from":"a@b"}})", R"(config key "smtp.url": must start with smtp:// or smtps://)" },
             { "{" + base + R"(,"smtp":{"url":"smtp://u:p@x","from":"a@b"}})", R"(config key "smtp.url": must not hold a login)" },
             { "{" + base + R"(,"smtp":{"url":"smtp://x"}})", R"(config key "smtp.from": must be given with smtp.url)" },
             // A password would cross the network in the clear.
             { "{" + base + R"(,"smtp":{"url":"smtp://relay.example","from":"a@b","username":"u"}})",
                 R"(config key "smtp.username": a login needs smtps:// or "startTls": true)" },
             { "{" + base + R"(,"smtp":{"url":"smtp://x","from":"a@b","retrySeconds":0}})", R"(config key "smtp.retrySeconds": must be a whole number from 1 to 86400)" },
             { "{" + base + R"(,"smtp":{"url":"smtp://x","from":"a@b","retrySeconds":60,"maxRetrySeconds":30}})",
                 R"(config key "smtp.maxRetrySeconds": must not be below smtp.retrySeconds)" },
             { "{" + base + R"(,"trustedProxies":"10.0.0.5"})", R"(config key "trustedProxies": must be a list of IP addresses)" },
             { "{" + base + R"(,"trustedProxies":["10.0.0.5","lb.example"]})", R"(config key "trustedProxies": must be a list of IP addresses, not "lb.example")" },
         }) {
        // Caught by hand instead of with EXPECT_THROW because the message matters as well as the
        // type. ADD_FAILURE does not end the test, so the remaining rows still run after a body is
        // wrongly accepted.
        try {
            http::parseConfig(c.body);
            ADD_FAILURE() << "accepted " << c.body;
        } catch (const http::ConfigError& error) {
            // A substring is enough, which leaves the parser free to add detail, such as where the
            // JSON broke off.
            EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.body;
        }
    }
    // A login to a relay on this machine needs no TLS.
    EXPECT_NO_THROW(http::parseConfig("{" + base + R"(,"smtp":{"url":"smtp://127.0.0.1:25","from":"a@b","username":"u"}})"));
}

// The example is read from the build folder by the same loader the server uses, so a key renamed
// in the parser but not in the example fails here as unknown.
TEST(ServerConfig, TheInstalledExampleIsAValidConfig)
{
    const char* dir = std::getenv("TARROWIND_BUILD_DIR");
    std::string path = std::string(dir ? dir : buildsettings::BUILD_DIR) + "/tarrowind-server.conf.example";
    http::Config config = http::loadConfig(path);
    // Unedited, the example must mean the same as the built-in settings: the build's own key and
    // salt, and no relay.
    EXPECT_EQ(config.requestKey, buildsettings::REQUEST_KEY);
    EXPECT_EQ(config.passwordSalt, buildsettings::PASSWORD_SALT);
    EXPECT_FALSE(config.smtp.isSet());
}

}
