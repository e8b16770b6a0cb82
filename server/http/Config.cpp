#include "server/http/Config.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace http {

namespace {

std::string requiredText(const nlohmann::json& json, const char* name)
{
    auto found = json.find(name);
    if (found == json.end() || !found->is_string() || found->get<std::string>().empty())
        throw ConfigError(std::string("config: \"") + name + "\" must be a non-empty text");
    return found->get<std::string>();
}

}

Config parseConfig(const std::string& text)
{
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        throw ConfigError("config: not a JSON object");
    Config config;
    config.requestKey = requiredText(json, "requestKey");
    config.passwordSalt = requiredText(json, "passwordSalt");
    config.mailFolder = requiredText(json, "mailFolder");
    auto iterations = json.find("pbkdf2Iterations");
    if (iterations != json.end()) {
        if (!iterations->is_number_integer() || *iterations < 1 || *iterations > 10000000)
            throw ConfigError("config: \"pbkdf2Iterations\" must be a whole number from 1 to 10000000");
        config.pbkdf2Iterations = iterations->get<int>();
    }
    auto baseUrl = json.find("baseUrl");
    if (baseUrl != json.end()) {
        if (!baseUrl->is_string())
            throw ConfigError("config: \"baseUrl\" must be a text");
        config.baseUrl = baseUrl->get<std::string>();
    }
    auto database = json.find("database");
    if (database != json.end()) {
        if (!database->is_string() || database->get<std::string>().empty())
            throw ConfigError("config: \"database\" must be a non-empty text");
        config.database = database->get<std::string>();
    }
    return config;
}

Config loadConfig(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw ConfigError("config: cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return parseConfig(text.str());
}

}
