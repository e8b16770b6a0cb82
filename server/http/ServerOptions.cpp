#include "server/http/ServerOptions.h"

#include <charconv>

namespace http {

namespace {

std::optional<int> wholeNumber(const std::string& text, int low, int high)
{
    int value = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

bool parseListen(const std::string& text, ServerOptions& options)
{
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    auto port = wholeNumber(text.substr(colon + 1), 0, 65535);
    if (!port)
        return false;
    options.host = text.substr(0, colon);
    options.port = *port;
    return true;
}

}

std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& arguments, std::string& error)
{
    ServerOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--print-outbox") {
            options.printOutbox = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = "missing value after " + argument;
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        if (argument == "--listen") {
            if (!parseListen(value, options)) {
                error = "--listen wants HOST:PORT";
                return std::nullopt;
            }
        } else if (argument == "--db") {
            options.databasePath = value;
            options.databaseGiven = true;
        } else if (argument == "--config") {
            options.configPath = value;
        } else if (argument == "--threads") {
            auto threads = wholeNumber(value, 1, 1024);
            if (!threads) {
                error = "--threads wants a number from 1 to 1024";
                return std::nullopt;
            }
            options.threads = *threads;
        } else {
            error = "unknown option " + argument;
            return std::nullopt;
        }
    }
    return options;
}

}
