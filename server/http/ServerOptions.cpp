/*
 * Turns the command line into a ServerOptions value and writes the help and version texts.
 * parseServerOptions() starts from the defaults in the struct, goes through the arguments once
 * from left to right and overwrites what is given, so the last of a repeated option wins. The
 * first argument that does not fit ends the parse with a reason in error. Nothing is opened or
 * looked up here.
 */
#include "server/http/ServerOptions.h"

#include "BuildSettings.h"
#include "server/http/Config.h"

#include <charconv>

namespace http {

namespace {

std::optional<int> wholeNumber(const std::string& text, int low, int high)
{
    int value = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "80x", "+80", " 80" and the empty text are refused, as is
    // a value that overflows int.
    if (problem != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// HOST:PORT, where an IPv6 host may be written in brackets as in a URL ("[::1]:8421").
bool parseListen(const std::string& text, ServerOptions& options)
{
    // The last colon separates the port, since an IPv6 host has colons of its own: "[::1]:8421"
    // splits into "[::1]" and "8421".
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    auto port = wholeNumber(text.substr(colon + 1), 0, 65535);
    if (!port)
        return false;
    std::string host = text.substr(0, colon);
    // Brackets must come as a pair with something between them, so "[]" and "[::1" are refused.
    // They are removed here, and urlAuthority() puts them back for display.
    if (host.front() == '[' || host.back() == ']') {
        if (host.size() < 3 || host.front() != '[' || host.back() != ']')
            return false;
        host = host.substr(1, host.size() - 2);
    }
    // Written only after both parts have passed, so a refused value leaves the options unchanged.
    options.host = host;
    options.port = *port;
    return true;
}

bool takesValue(const std::string& option)
{
    return option == "--listen" || option == "--db" || option == "--config" || option == "--threads";
}

}

std::string urlAuthority(const std::string& host, int port)
{
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string serverHelp()
{
    return std::string("usage: tarrowind-server [OPTION]...\n"
                       "Serves the Tarrowind game server.\n\n"
                       "  --listen HOST:PORT  address to listen on; port 0 takes a free one (default 127.0.0.1:8421)\n"
                       "  --db FILE|URL       the database: a SQLite file or postgresql://... (default var/tarrowind.db)\n")
        + "  --config FILE       the config file (default $" + CONFIG_VARIABLE + ", then " + SYSTEM_CONFIG
        + ", then built-in settings)\n"
          "  --threads N         worker threads, 1 to 1024 (default 64)\n"
          "  --print-outbox      list the mail in the database's outbox and exit\n"
          "  --help              show this help and exit\n"
          "  --version           show the version and exit\n";
}

std::string serverVersion()
{
    return "tarrowind-server " + std::to_string(buildsettings::VERSION) + "\n";
}

std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& arguments, std::string& error)
{
    ServerOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--print-outbox" || argument == "--help" || argument == "-h" || argument == "--version") {
            (argument == "--print-outbox" ? options.printOutbox : argument == "--version" ? options.showVersion : options.showHelp) = true;
            // The parse goes on after a flag, so a wrong argument after --help is still an error.
            continue;
        }
        if (!takesValue(argument)) {
            error = "unknown option " + argument + " (see --help)";
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            error = "missing value after " + argument;
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like: "--db --help" sets the
        // database path to "--help".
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
        } else {
            // takesValue() lets just four options through, so what is left here is --threads. An
            // option added there needs its own branch above this one.
            auto threads = wholeNumber(value, 1, 1024);
            if (!threads) {
                error = "--threads wants a number from 1 to 1024";
                return std::nullopt;
            }
            options.threads = *threads;
        }
    }
    return options;
}

}
