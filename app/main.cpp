// The program's start-up: the configuration with the command line's base URL, then the app's start-up
// through the platform's launcher, which also takes the device profile and the documents folder.
#include "app/config/AppConfig.h"
#include "app/scripts/shell/StartUp.h"
#include "platform/Launcher.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace app {

// Runs the app with the program's command line; returns the exit status.
int runProgram(int argc, char** argv)
{
    AppConfig config = defaultConfig();
    std::string error;
    std::optional<platform::LaunchOptions> options
        = platform::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (options && !options->url.empty()) {
        if (std::optional<std::string> refusal = setBaseUrl(config, options->url)) {
            std::cerr << "tarrowind: " << *refusal << "\n";
            return 2;
        }
    }
    // Outlives the runtime, whose listeners point into it.
    std::unique_ptr<StartUp> startUp;
    platform::LaunchHooks hooks;
    hooks.startUp = [&startUp, &config](platform::Runtime& runtime, const platform::LaunchOptions&) {
        startUp = std::make_unique<StartUp>(runtime, config);
        startUp->run();
    };
    return platform::launch(argc, argv, hooks);
}

}
