/*
 * Turns the config text into a Config, or throws a ConfigError that names the offending key. The
 * text is parsed first, with repeated keys refused; then eachKey hands each value to the reader
 * listed for its key, and these readers check kind and range as they store it. Checks that involve
 * several keys, or a key's absence, come after that, once all values are in. findConfig picks the
 * source beforehand, and loadConfig reads that file or falls back to the build's own settings.
 */
#include "server/http/Config.h"

#include "BuildSettings.h"
#include "server/http/ClientAddress.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace http {

namespace {

using Json = nlohmann::json;

ConfigError badKey(const std::string& key, const std::string& reason)
{
    return ConfigError("config key \"" + key + "\": " + reason);
}

// Keys that must have a value when given pass false for mayBeEmpty; for the others an empty text
// is accepted, like leaving the key out.
std::string text(const Json& value, const std::string& key, bool mayBeEmpty = true)
{
    if (!value.is_string())
        throw badKey(key, "must be a text");
    if (!mayBeEmpty && value.get<std::string>().empty())
        throw badKey(key, "must not be empty");
    return value.get<std::string>();
}

int wholeNumber(const Json& value, const std::string& key, int low, int high)
{
    // The kind is checked first, so the comparisons see a number, and the range before get<int>()
    // narrows it: 4294967297 is refused here instead of wrapping to 1. A value written as 3.0 is
    // not an integer and is refused too.
    if (!value.is_number_integer() || value < low || value > high)
        throw badKey(key, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return value.get<int>();
}

std::vector<std::string> addresses(const Json& value, const std::string& key)
{
    if (!value.is_array())
        throw badKey(key, "must be a list of IP addresses");
    std::vector<std::string> listed;
    for (const Json& item : value) {
        std::optional<std::string> address = item.is_string() ? canonicalAddress(item.get<std::string>()) : std::nullopt;
        if (!address)
            throw badKey(key, "must be a list of IP addresses, not " + item.dump());
        listed.push_back(*address);
    }
    return listed;
}

bool truth(const Json& value, const std::string& key)
{
    if (!value.is_boolean())
        throw badKey(key, "must be true or false");
    return value.get<bool>();
}

// Calls read(key, value) for each key, refusing one that `known` lacks.
template <typename Read>
void eachKey(const Json& object, const std::string& prefix, const std::map<std::string, Read>& known)
{
    for (const auto& [key, value] : object.items()) {
        auto found = known.find(key);
        if (found == known.end())
            throw badKey(prefix + key, "unknown key");
        // The reader gets the full name, such as "smtp.url", so its errors point to the right
        // place in the file.
        found->second(prefix + key, value);
    }
}

bool isLoopbackUrl(const std::string& url)
{
    for (const char* start : { "smtp://127.", "smtp://localhost", "smtp://[::1]" })
        if (url.rfind(start, 0) == 0)
            return true;
    return false;
}

// An address players' mail programs can follow: http(s), and nothing that would end the link early.
bool isLinkBase(const std::string& url)
{
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return false;
    // The unsigned type matters: as a signed char, a byte above 0x7F would be negative and be
    // refused as if it were a control character.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7F)
            return false;
    return true;
}

// The JSON reader keeps the last value of a key given twice; refuse that instead, naming the key.
Json parseRefusingRepeatedKeys(const std::string& text)
{
    // One set of keys and one prefix for each object now open, innermost last; both grow and
    // shrink together. The same key may thus appear in two different objects.
    std::vector<std::set<std::string>> seen;
    std::vector<std::string> prefixes;
    std::string lastKey;
    Json::parser_callback_t check = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            // Must come before seen grows, as an empty seen marks the outermost object. For
            // {"smtp": {"url": "a", "url": "b"}} the outer prefix is "", the inner one "" + "smtp"
            // + ".", and the second url is reported as "smtp.url".
            prefixes.push_back(seen.empty() ? "" : prefixes.back() + lastKey + ".");
            seen.emplace_back();
        } else if (event == Json::parse_event_t::object_end) {
            seen.pop_back();
            prefixes.pop_back();
        } else if (event == Json::parse_event_t::key) {
            lastKey = parsed.get<std::string>();
            if (!seen.back().insert(lastKey).second)
                throw badKey(prefixes.back() + lastKey, "given twice");
        }
        return true;
    };
    // The false makes bad syntax come back as a discarded value, which parseConfig tests for,
    // instead of an exception; the true lets comments through. A ConfigError thrown by the
    // callback still reaches the caller.
    return Json::parse(text, check, false, true);
}

SmtpSettings parseSmtp(const Json& object)
{
    if (!object.is_object())
        throw badKey("smtp", "must be an object");
    SmtpSettings smtp;
    using Read = std::function<void(const std::string&, const Json&)>;
    // Fields whose keys are absent keep the defaults set in SmtpSettings.
    eachKey<Read>(object, "smtp.",
        {
            { "url", [&](auto& key, auto& value) { smtp.url = text(value, key); } },
            { "from", [&](auto& key, auto& value) { smtp.from = text(value, key); } },
            { "startTls", [&](auto& key, auto& value) { smtp.startTls = truth(value, key); } },
            { "username", [&](auto& key, auto& value) { smtp.username = text(value, key); } },
            { "password", [&](auto& key, auto& value) { smtp.password = text(value, key); } },
            { "caFile", [&](auto& key, auto& value) { smtp.caFile = text(value, key); } },
            { "retrySeconds", [&](auto& key, auto& value) { smtp.retrySeconds = wholeNumber(value, key, 1, 86400); } },
            { "maxRetrySeconds", [&](auto& key, auto& value) { smtp.maxRetrySeconds = wholeNumber(value, key, 1, 86400); } },
        });
    // Without a url no relay is used, so the checks across keys below do not apply; each key given
    // has still been checked on its own.
    if (smtp.url.empty())
        return smtp;
    if (smtp.url.rfind("smtp://", 0) != 0 && smtp.url.rfind("smtps://", 0) != 0)
        throw badKey("smtp.url", "must start with smtp:// or smtps://");
    if (smtp.url.find('@') != std::string::npos)
        throw badKey("smtp.url", "must not hold a login; use smtp.username and smtp.password");
    if (smtp.from.empty())
        throw badKey("smtp.from", "must be given with smtp.url");
    // A password goes over the network only inside TLS, unless the relay is on this machine.
    bool encrypted = smtp.startTls || smtp.url.rfind("smtps://", 0) == 0;
    if (!smtp.username.empty() && !encrypted && !isLoopbackUrl(smtp.url))
        throw badKey("smtp.username", "a login needs smtps:// or \"startTls\": true");
    // Compared with the defaults filled in: retrySeconds 7200 alone is refused, because
    // maxRetrySeconds is then still 3600. Equal values are accepted.
    if (smtp.maxRetrySeconds < smtp.retrySeconds)
        throw badKey("smtp.maxRetrySeconds", "must not be below smtp.retrySeconds");
    return smtp;
}

}

Config parseConfig(const std::string& text)
{
    Json json = parseRefusingRepeatedKeys(text);
    // Must precede the object test, which a discarded value would fail too, giving the less exact
    // message.
    if (json.is_discarded())
        throw ConfigError("config: not valid JSON");
    if (!json.is_object())
        throw ConfigError("config: not a JSON object");
    Config config;
    using Read = std::function<void(const std::string&, const Json&)>;
    // The readers say http::text because the parameter named text hides the function.
    eachKey<Read>(json, "",
        {
            { "requestKey", [&](auto& key, auto& value) { config.requestKey = http::text(value, key, false); } },
            { "passwordSalt", [&](auto& key, auto& value) { config.passwordSalt = http::text(value, key, false); } },
            { "mailFolder", [&](auto& key, auto& value) { config.mailFolder = http::text(value, key, false); } },
            { "pbkdf2Iterations", [&](auto& key, auto& value) { config.pbkdf2Iterations = wholeNumber(value, key, 1, 10000000); } },
            { "baseUrl", [&](auto& key, auto& value) { config.baseUrl = http::text(value, key); } },
            { "database", [&](auto& key, auto& value) { config.database = http::text(value, key, false); } },
            { "sessionExpiryDays", [&](auto& key, auto& value) { config.sessionExpiryDays = wholeNumber(value, key, 1, 36500); } },
            { "tlsCertificate", [&](auto& key, auto& value) { config.tlsCertificate = http::text(value, key); } },
            { "tlsKey", [&](auto& key, auto& value) { config.tlsKey = http::text(value, key); } },
            { "smtp", [&](auto&, auto& value) { config.smtp = parseSmtp(value); } },
            { "trustedProxies", [&](auto& key, auto& value) { config.trustedProxies = addresses(value, key); } },
        });
    if (!config.baseUrl.empty() && !isLinkBase(config.baseUrl))
        throw badKey("baseUrl", "must be an http:// or https:// address without blanks");
    // Presence is asked of the JSON, not of the Config; a key that is there but empty was already
    // refused by its reader.
    for (const char* required : { "requestKey", "passwordSalt" })
        if (!json.contains(required))
            throw badKey(required, "missing");
    return config;
}

Config loadConfig(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw ConfigError("config: cannot read " + path);
    std::ostringstream content;
    content << file.rdbuf();
    try {
        return parseConfig(content.str());
    } catch (const ConfigError& error) {
        // Adds the file's path to the message. The "cannot read" error above is thrown outside the
        // try, as it names the path already.
        throw ConfigError(path + ": " + error.what());
    }
}

Config builtinConfig()
{
    Config config;
    config.requestKey = buildsettings::REQUEST_KEY;
    config.passwordSalt = buildsettings::PASSWORD_SALT;
    return config;
}

// The first source that is set wins. A path given by option or variable is returned without asking
// whether it exists, so a mistyped one fails in loadConfig instead of quietly giving way to the
// next source. A variable set to an empty text counts as not set. The exists function is passed
// in, so the choice itself touches no disk.
ConfigSource findConfig(const std::string& commandLinePath, const std::optional<std::string>& environmentPath,
    const std::function<bool(const std::string&)>& exists)
{
    if (!commandLinePath.empty())
        return { commandLinePath, "--config" };
    if (environmentPath && !environmentPath->empty())
        return { *environmentPath, std::string("$") + CONFIG_VARIABLE };
    if (exists(SYSTEM_CONFIG))
        return { SYSTEM_CONFIG, SYSTEM_CONFIG };
    return { "", "built-in settings" };
}

Config loadConfig(const ConfigSource& source)
{
    return source.path.empty() ? builtinConfig() : loadConfig(source.path);
}

}
