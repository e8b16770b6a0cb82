// The app program's command line and start without a display, through the built tarrowind.

#include "tests/support/RunProgram.h"

#include "BuildSettings.h"
#include "platform/Launcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using testing::HasSubstr;

// Only an unset variable falls back to the directory compiled in from BuildSettings.h. One that is
// set but empty counts as set and gives "/tarrowind".
std::string appProgram()
{
    const char* dir = std::getenv("TARROWIND_BUILD_DIR");
    return std::string(dir ? dir : buildsettings::BUILD_DIR) + "/tarrowind";
}

// Callers pass options only, since the program's path is put in front of them here.
testsupport::ProgramResult runApp(std::vector<std::string> arguments, std::vector<std::string> environment = {})
{
    arguments.insert(arguments.begin(), appProgram());
    return testsupport::runProgram(arguments, { std::move(environment), "", "", 30 });
}

TEST(AppCommandLine, HelpNamesEveryOptionWithItsDefaultAndVersionTheBuild)
{
    auto help = runApp({ "--help" });
    EXPECT_EQ(help.exitCode, 0);
    // The address is compared with the build's own BASE_URL constant, so a build set up for
    // another server still passes.
    for (const char* text : { "--offscreen", "--device NAME", "(default phone)", "--url URL", buildsettings::BASE_URL, "--ca-file FILE",
             "--documents DIR", "~/.local/share/tarrowind", "--resources DIR", "--script FILE", "--shot-scene NAME", "--shot-file FILE",
             "--help", "--version" })
        EXPECT_THAT(help.output, HasSubstr(text));
    // --version comes after an option that takes a value, so the parser has to get past "--device
    // tablet" to reach it. The exact comparison also rules out any other output.
    auto version = runApp({ "--device", "tablet", "--version" });
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "tarrowind " + std::to_string(buildsettings::VERSION) + "\n");
}

TEST(AppCommandLine, RefusalsNameWhatIsWrong)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
        int exitCode;
    };
    // The whole output is compared, not a part of it: an unknown option is followed by the usage
    // line, while an unreadable --ca-file gives its one message alone. Both exit with 2, unlike
    // the missing display below, which exits with 1.
    for (const Case& c : std::vector<Case> {
             { { "--frobnicate" }, "tarrowind: unknown option \"--frobnicate\" (see --help)\nusage: tarrowind [OPTION]...  (tarrowind --help lists them)\n", 2 },
             { { "--offscreen", "--ca-file", "/nonexistent/ca.pem" }, "tarrowind: --ca-file: cannot read /nonexistent/ca.pem\n", 2 },
         }) {
        auto run = runApp(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[0];
        EXPECT_EQ(run.output, c.output);
    }
}

TEST(AppCommandLine, WithoutADisplayItStopsAtOnceNamingOffscreen)
{
    auto started = std::chrono::steady_clock::now();
    auto run = runApp({ "--url", "http://127.0.0.1:1/tarrowind" }, { "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER" });
    // The clock runs around the whole process, start and exit included, so the limit is generous.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "it waited for something";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "tarrowind: there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                          "use --offscreen to run without a window\n");

    // An empty reason means that a window can be opened. One of the three values is enough: an X
    // display, a Wayland display even when DISPLAY is set but empty, or a named video driver with
    // neither display.
    EXPECT_EQ(platform::noDisplayReason(":0", nullptr, nullptr), "");
    EXPECT_EQ(platform::noDisplayReason("", "wayland-0", nullptr), "");
    EXPECT_EQ(platform::noDisplayReason(nullptr, nullptr, "offscreen"), "");
}

TEST(AppCommandLine, PicturesComeFromTheBuildTreeOrTheInstalledDataFolder)
{
    // Dropping the program's name leaves the build directory, which is its own resources folder.
    // An installed bin folder instead leads to its sibling, so /opt/tarrowind/bin becomes
    // /opt/tarrowind/share/tarrowind.
    auto build = std::filesystem::path(appProgram()).parent_path();
    EXPECT_EQ(platform::defaultResourcesFolder(build), build);
    EXPECT_EQ(platform::defaultResourcesFolder("/opt/tarrowind/bin"), std::filesystem::path("/opt/tarrowind/share/tarrowind"));
}

}
