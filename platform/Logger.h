#pragma once
// The runtime's log: every refusal of bad input is written here (and to stderr) instead of crashing.

#include <string>
#include <vector>

namespace platform {

class Logger {
public:
    explicit Logger(bool echoToStderr = true)
        : m_echo(echoToStderr)
    {
    }

    void warn(const std::string& message);
    void info(const std::string& message);

    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(const std::string& fragment) const;
    void setEcho(bool echo) { m_echo = echo; }

private:
    bool m_echo { true };
    std::vector<std::string> m_lines;
};

}
