/*
 * Starts a Python mail relay as a child process, waits until its log says ready, and reads the
 * mail it stores from a shared folder. m_pid ties the steps together: start() sets it, stop()
 * signals and reaps that process, and -1 means there is none to end. Messages are read from the
 * files on each call, so they stay readable after stop().
 */
#pragma once
// A real SMTP relay on 127.0.0.1 for tests (tests/support/smtp_relay.py on Debian's aiosmtpd),
// keeping every message it takes as a file that the test reads back.

#include "BuildSettings.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// A port nobody listens on right now.
inline int freePort()
{
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is still 0, which asks the kernel to pick an unused one; getsockname
    // then reads back which it chose.
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

inline std::string sourceDir()
{
    const char* dir = std::getenv("TARROWIND_SOURCE_DIR");
    // The environment variable wins over the path compiled in.
    return dir ? dir : buildsettings::SOURCE_DIR;
}

class TestRelay {
public:
    // Extra arguments: "--tls", CERT, KEY and/or "--login", USER, PASSWORD.
    TestRelay(int port, std::filesystem::path folder, std::vector<std::string> extra = {})
        : m_port(port)
        , m_folder(std::move(folder))
        , m_extra(std::move(extra))
    {
    }
    ~TestRelay() { stop(); }
    // A copy would hold the same process id and end the relay a second time.
    TestRelay(const TestRelay&) = delete;
    TestRelay& operator=(const TestRelay&) = delete;

    int port() const { return m_port; }
    std::string url() const { return "smtp://127.0.0.1:" + std::to_string(m_port); }

    void start()
    {
        std::filesystem::create_directories(m_folder);
        std::filesystem::path log = m_folder / "relay.log";
        std::vector<std::string> arguments { "/usr/bin/python3", sourceDir() + "/tests/support/smtp_relay.py", std::to_string(m_port),
            m_folder.string() };
        arguments.insert(arguments.end(), m_extra.begin(), m_extra.end());
        // argv points into the strings of arguments, so that vector must stay unchanged until
        // execv has run.
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // Truncating matters: a "ready" left in the log by an earlier run would end the wait below
        // too soon.
        int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(output);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream file(log);
            std::string text((std::istreambuf_iterator<char>(file)), {});
            if (text.find("ready") != std::string::npos)
                return;
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                // The waitpid above has already reaped the child, so the id is dropped and stop()
                // will not signal a process that is no longer ours.
                m_pid = -1;
                throw std::runtime_error("the test relay did not start: " + text);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // m_pid is kept here, so stop() or the destructor still ends the slow child.
        throw std::runtime_error("the test relay did not start in time");
    }

    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // Every message taken so far, in order, as it arrived (envelope lines first).
    std::vector<std::string> messages() const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder))
            if (entry.path().extension() == ".eml")
                files.push_back(entry.path());
        // directory_iterator promises no order; sorting by path gives the order of arrival as long
        // as the file names sort that way.
        std::sort(files.begin(), files.end());
        std::vector<std::string> texts;
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            texts.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        return texts;
    }

    // Waits up to `seconds` for at least `count` messages.
    std::vector<std::string> waitFor(size_t count, int seconds = 20) const
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        auto texts = messages();
        while (texts.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            texts = messages();
        }
        // After a timeout this holds fewer than count, so callers must check the size.
        return texts;
    }

private:
    int m_port;
    std::filesystem::path m_folder;
    std::vector<std::string> m_extra;
    pid_t m_pid { -1 };
};

}
