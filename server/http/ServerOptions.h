#pragma once
// The command line of tarrowind-server.

#include <optional>
#include <string>
#include <vector>

namespace http {

struct ServerOptions {
    std::string host { "127.0.0.1" };
    int port { 8421 };   // 0 takes a free port
    std::string databasePath { "var/tarrowind.db" };   // a SQLite file, sqlite:FILE or postgresql://...
    bool databaseGiven { false };
    std::string configPath;   // empty: searched for (see findConfig)
    int threads { 64 };
    bool printOutbox { false };
    bool showHelp { false };
    bool showVersion { false };
};

// HOST:PORT as a URL writes it: an IPv6 host in brackets.
std::string urlAuthority(const std::string& host, int port);

// One line per option with its default, for --help.
std::string serverHelp();
std::string serverVersion();

// Nothing, with the reason in error, when the arguments do not parse.
std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& arguments, std::string& error);

}
