#pragma once
// The server's settings file: a JSON object whose keys are documented, each with its default, in the
// example config (cmake/tarrowind-server.conf.example.in, installed beside the program). Comments
// ("//" and "/* */") are allowed. An unknown key or a value of the wrong kind is refused, naming the key.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace http {

inline constexpr const char* CONFIG_VARIABLE = "TARROWIND_SERVER_CONFIG";
inline constexpr const char* SYSTEM_CONFIG = "/etc/tarrowind/tarrowind-server.conf";

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The mail relay; mail stays in the outbox (table and folder) when url is empty.
struct SmtpSettings {
    std::string url;        // smtp://host:port or smtps://host:port
    std::string from;       // the sender's address
    bool startTls { false };   // on smtp://: upgrade to TLS, and refuse to send without it
    std::string username;   // login only when set
    std::string password;
    std::string caFile;     // certificates to trust for the relay; empty: the system's
    int retrySeconds { 60 };      // first wait after a failure, doubled each time
    int maxRetrySeconds { 3600 }; // the longest wait between tries

    bool isSet() const { return !url.empty(); }
};

struct Config {
    std::string requestKey;
    std::string passwordSalt;
    std::string mailFolder { "var/mail" };
    int pbkdf2Iterations { 100000 };
    std::string baseUrl;   // the public address of /tarrowind for mailed links; empty: where the server listens
    std::string database;   // as --db takes it; --db wins when both are given
    SmtpSettings smtp;
    int sessionExpiryDays { 90 };   // a session unused this long is refused
    std::string tlsCertificate;   // PEM files for HTTPS; plain HTTP without them
    std::string tlsKey;
    // Front ends (load balancers, HTTPS proxies) whose X-Forwarded-For names the client.
    std::vector<std::string> trustedProxies;
};

// Reads and checks the file; throws ConfigError naming what is wrong.
Config loadConfig(const std::string& path);
Config parseConfig(const std::string& text);
// The settings used when no config file is found: the build's key and salt, files under the current folder.
Config builtinConfig();

// Where the config comes from: --config, then $TARROWIND_SERVER_CONFIG, then the system's file when it
// exists; an empty path means the built-in settings.
struct ConfigSource {
    std::string path;
    std::string origin;   // "--config", "$TARROWIND_SERVER_CONFIG", the system path, or "built-in settings"
};
ConfigSource findConfig(const std::string& commandLinePath, const std::optional<std::string>& environmentPath,
    const std::function<bool(const std::string&)>& exists);
Config loadConfig(const ConfigSource& source);

}
