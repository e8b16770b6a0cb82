#pragma once
// Runs a program as a test would from a terminal: its own arguments, environment changes and
// folder, with standard output and error caught together.

#include <csignal>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testsupport {

struct ProgramRun {
    std::vector<std::string> environment {};   // NAME=VALUE set, or NAME alone removed
    std::string folder {};                     // the working folder; empty: this one
    std::string stopAfter {};                  // SIGTERM once the output holds this text
    int timeLimitSeconds { 60 };               // then SIGKILL
};

struct ProgramResult {
    int exitCode { -1 };   // -1 when a signal ended it
    std::string output;
};

inline ProgramResult runProgram(const std::vector<std::string>& arguments, const ProgramRun& run = {})
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        for (const auto& change : run.environment) {
            size_t equals = change.find('=');
            if (equals == std::string::npos)
                unsetenv(change.c_str());
            else
                setenv(change.substr(0, equals).c_str(), change.substr(equals + 1).c_str(), 1);
        }
        if (!run.folder.empty() && chdir(run.folder.c_str()) != 0)
            _exit(126);
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    ProgramResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeLimitSeconds);
    bool stopped = false;
    while (true) {
        pollfd readable { pipeEnds[0], POLLIN, 0 };
        if (poll(&readable, 1, 100) > 0) {
            char buffer[4096];
            ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            result.output.append(buffer, size_t(got));
        }
        if (!stopped && !run.stopAfter.empty() && result.output.find(run.stopAfter) != std::string::npos) {
            kill(pid, SIGTERM);
            stopped = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

}
