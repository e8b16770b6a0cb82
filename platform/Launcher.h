#pragma once
// The program's entry: parses the command line, builds the runtime, runs the app's start-up and then the
// window, the offscreen run or a script.
//   tarrowind [--offscreen] [--device NAME] [--url URL] [--ca-file FILE] [--documents DIR] [--resources DIR]
//             [--script FILE] [--shot-scene NAME --shot-file FILE] | --help | --version

#include "platform/Runtime.h"
#include "platform/Script.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct LaunchOptions {
    bool offscreen { false };
    std::string device { "phone" };
    std::string url {}; // empty: the app's built-in base URL
    std::filesystem::path documents {}; // empty: $XDG_DATA_HOME/tarrowind (~/.local/share/tarrowind)
    std::filesystem::path resources {}; // empty: the program's folder, or the installed data folder beside it
    std::filesystem::path caFile {}; // empty: the system's certificate authorities
    std::filesystem::path script {};
    std::string shotScene {}; // with shotFile: enter this scene, wait until idle, save a PNG, quit
    std::filesystem::path shotFile {};
};

// Parses argv; on a bad argument returns nothing and sets `error` to one line naming it.
std::optional<LaunchOptions> parseCommandLine(const std::vector<std::string>& args, std::string& error);
std::filesystem::path defaultDocumentsFolder();
// One line per option with its default, for --help.
std::string launchHelp();
// Where the pictures are: the program's own folder (a build tree) when it holds images/, else the
// installed data folder found from the program's folder.
std::filesystem::path defaultResourcesFolder(const std::filesystem::path& programFolder);
// Empty when a window can be tried; otherwise why not, naming --offscreen.
std::string noDisplayReason(const char* display, const char* waylandDisplay, const char* videoDriver);

struct LaunchHooks {
    // The app's start-up: registers scenes, installs listeners, sends its first request.
    std::function<void(Runtime&, const LaunchOptions&)> startUp {};
    // Extra script steps (scroll, pull, ...).
    std::vector<StepInstaller> stepInstallers {};
};

// Runs the program; returns its exit status.
int launch(int argc, char** argv, const LaunchHooks& hooks);

}
