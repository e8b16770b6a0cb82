/*
 * Checks web addresses, hands accepted ones to xdg-open as child processes, and draws random
 * numbers. Both openers record an address once it passes the shared check, so the system opener's
 * record also holds addresses for which no browser could be started. Child ids are collected
 * without blocking after each successful start and waited for on destruction.
 */
#include "platform/Services.h"

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace platform {

bool UrlOpener::isOpenable(const std::string& url)
{
    bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!web || url.size() > 4096)
        return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f)
            return false;
    return true;
}

bool RecordingUrlOpener::open(const std::string& url)
{
    if (!isOpenable(url))
        return false;
    m_opened.push_back(url);
    return true;
}

SystemUrlOpener::SystemUrlOpener(std::shared_ptr<Logger> logger)
    : m_logger(std::move(logger))
{
}

static std::string findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code error;
        // Empty PATH entries are skipped, so "::/usr/bin" searches /usr/bin only.
        if (!folder.empty() && std::filesystem::is_regular_file(candidate, error))
            return candidate.string();
    }
    return {};
}

bool SystemUrlOpener::open(const std::string& url)
{
    if (!isOpenable(url)) {
        m_logger->warn("refused to open an address that is not a web address");
        return false;
    }
    m_opened.push_back(url);
    std::string program = findProgram("xdg-open");
    if (program.empty()) {
        m_logger->info("xdg-open is not installed; cannot open " + url);
        return false;
    }
    // The address travels as one argument; no shell sees it.
    std::string argument = url;
    char* argv[] = { program.data(), argument.data(), nullptr };
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        m_logger->warn("cannot start xdg-open");
        return false;
    }
    m_children.push_back(child);
    reapFinished(false);
    return true;
}

// Blocks until each launcher still listed has ended, so none stays behind as a zombie.
SystemUrlOpener::~SystemUrlOpener() { reapFinished(true); }

void SystemUrlOpener::reapFinished(bool wait)
{
    std::erase_if(m_children, [wait](int child) {
        int status = 0;
        // With WNOHANG the result is 0 only for a child still running, which stays listed; a
        // reaped child or an error drops the entry.
        return ::waitpid(child, &status, wait ? 0 : WNOHANG) != 0;
    });
}

int64_t StandardRandom::between(int64_t low, int64_t high)
{
    // The distribution requires low <= high; equal bounds also return here, without using up a
    // number from the engine.
    if (high <= low)
        return low;
    return std::uniform_int_distribution<int64_t>(low, high)(m_engine);
}

double StandardRandom::fraction() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine); }

}
