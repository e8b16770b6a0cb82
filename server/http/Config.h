#pragma once
// The server's settings file: JSON with requestKey, passwordSalt, mailFolder, pbkdf2Iterations
// and, optionally, baseUrl (the public address of /tarrowind, used in mailed links; without it
// the address the server listens on) and database (as --db takes it).

#include <stdexcept>
#include <string>

namespace http {

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Config {
    std::string requestKey;
    std::string passwordSalt;
    std::string mailFolder;
    int pbkdf2Iterations { 100000 };
    std::string baseUrl;
    std::string database;   // as --db takes it; --db wins when both are given
};

// Reads and checks the file; throws ConfigError naming what is wrong.
Config loadConfig(const std::string& path);
Config parseConfig(const std::string& text);

}
