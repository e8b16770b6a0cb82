/*
 * Takes the program from its command line to an exit code. launch answers help and version
 * requests, parses and checks the options, fills RuntimeOptions, and then runs in one of four
 * ways: a scene drawn to a file, a script, a short offscreen run, or a window. The first three are
 * headless and use a ManualClock. Bad usage returns 2 and other failures found here return 1, both
 * with a message on standard error, while a script or window run supplies its own code.
 */
#include "platform/Launcher.h"

#include "platform/CurlHttpClient.h"
#include "platform/Picture.h"
#include "platform/RecordingHttpClient.h"
#include "platform/TestDriver.h"
#include "platform/WindowBackEnd.h"

#if __has_include("platform/controls/ControlSteps.h")
#include "platform/controls/ControlSteps.h"
// Set when the header is present, so the program also builds without the control steps.
#define TARROWIND_HAS_CONTROL_STEPS 1
#endif

#include "BuildSettings.h"

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* SEE_HELP = " (see --help)";
constexpr const char* USAGE = "usage: tarrowind [OPTION]...  (tarrowind --help lists them)\n";

std::filesystem::path programFolder(const char* argv0)
{
    // The link names the running executable even when argv[0] is a bare name found through PATH.
    // If it cannot be read, argv[0] is resolved against the current folder.
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self.parent_path();
    return std::filesystem::absolute(argv0, error).parent_path();
}

}

std::string launchHelp()
{
    // This text is kept by hand: an option added to parseCommandLine needs its line here as well.
    // The default address comes from the build settings.
    return std::string("usage: tarrowind [OPTION]...\n"
                       "Plays Tarrowind in a window, or offscreen.\n\n"
                       "  --offscreen            run without a window (default: a window on the display)\n"
                       "  --device NAME          phone, tablet or android (default phone)\n"
                       "  --url URL              the game server's address, https or http to this machine (default ")
        + buildsettings::BASE_URL
        + ")\n"
          "  --ca-file FILE         trust the certificate authorities in FILE for https (default the system's)\n"
          "  --documents DIR        where the app keeps its files (default $XDG_DATA_HOME/tarrowind or ~/.local/share/tarrowind)\n"
          "  --resources DIR        the folder holding images/ (default the program's folder, or the installed data folder)\n"
          "  --script FILE          run the steps in FILE offscreen and exit (default none)\n"
          "  --shot-scene NAME      with --shot-file: draw scene NAME offscreen into a PNG and exit (default none)\n"
          "  --shot-file FILE       the PNG for --shot-scene\n"
          "  --help                 show this help and exit\n"
          "  --version              show the version and exit\n";
}

std::filesystem::path defaultResourcesFolder(const std::filesystem::path& programFolder)
{
    std::error_code missing;
    // An images folder beside the program wins over the installed data. The error_code makes a
    // missing folder count as false instead of throwing.
    if (std::filesystem::is_directory(programFolder / "images", missing))
        return programFolder;
    // The setting is joined to the program's folder, and ".." parts are folded as text without
    // looking at the disk.
    return (programFolder / buildsettings::DATA_FROM_PROGRAM).lexically_normal();
}

std::string noDisplayReason(const char* display, const char* waylandDisplay, const char* videoDriver)
{
    // A variable that is set but empty counts as not set. Naming an SDL video driver is enough to
    // go on, since some drivers need neither display variable. An empty result means a window may
    // be tried.
    auto set = [](const char* value) { return value && *value; };
    if (set(display) || set(waylandDisplay) || set(videoDriver))
        return "";
    return "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
           "use --offscreen to run without a window";
}

std::filesystem::path defaultDocumentsFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory specification asks. Without a
    // usable HOME the path starts from the current folder.
    if (data && *data == '/')
        return std::filesystem::path(data) / "tarrowind";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "tarrowind";
}

std::optional<LaunchOptions> parseCommandLine(const std::vector<std::string>& args, std::string& error)
{
    // Returns nothing as soon as an argument is wrong, with the reason in `error`. When an option
    // is repeated, the last value stays. --help and --version are not known here because launch
    // handles them before parsing.
    LaunchOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as the value and moves `i` past it, so the loop does not read it
        // as an option. An empty value is refused like a missing one.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--offscreen") {
            options.offscreen = true;
        } else if (arg == "--device") {
            if (!value(options.device))
                return std::nullopt;
            // Checked here because launch dereferences the result of byName without testing it.
            if (!DeviceProfile::byName(options.device)) {
                error = "unknown device \"" + options.device + "\" (phone, tablet or android)";
                return std::nullopt;
            }
        } else if (arg == "--url") {
            if (!value(options.url))
                return std::nullopt;
            // rfind with position 0 matches only at the start, so this is a prefix test.
            if (options.url.rfind("http://", 0) != 0 && options.url.rfind("https://", 0) != 0) {
                error = "--url must be an http or https address";
                return std::nullopt;
            }
        } else if (arg == "--documents" || arg == "--resources" || arg == "--script" || arg == "--shot-file" || arg == "--ca-file") {
            // The chain of conditions below selects which option field receives the text, so a new
            // path option must be added both in this test and in that chain; otherwise it would
            // land in shotFile.
            if (!value(text))
                return std::nullopt;
            (arg == "--documents" ? options.documents
                    : arg == "--resources" ? options.resources
                    : arg == "--script"    ? options.script
                    : arg == "--ca-file"   ? options.caFile
                                           : options.shotFile)
                = text;
        } else if (arg == "--shot-scene") {
            if (!value(options.shotScene))
                return std::nullopt;
        } else {
            error = "unknown option \"" + arg + "\"" + SEE_HELP;
            return std::nullopt;
        }
    }
    // Checked after the loop so that the two may come in either order.
    if (options.shotScene.empty() != options.shotFile.empty()) {
        error = "--shot-scene and --shot-file go together";
        return std::nullopt;
    }
    return options;
}

static int runShot(Runtime& runtime, const LaunchOptions& options)
{
    TestDriver driver(runtime);
    driver.idle();
    // An unknown name is reported here, before any scene change is asked for.
    if (!runtime.scenes().hasScene(options.shotScene)) {
        std::cerr << "tarrowind: there is no scene named " << options.shotScene << "\n";
        return 1;
    }
    // No effect and a time of 0, so the picture is not taken partway through a transition.
    runtime.gotoScene(options.shotScene, SceneOptions { SceneEffect::None, 0, nullptr });
    driver.idle();
    if (!driver.screenshot(options.shotFile)) {
        std::cerr << "tarrowind: " << driver.lastError() << "\n";
        return 1;
    }
    return 0;
}

int launch(int argc, char** argv, const LaunchHooks& hooks)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Looked for before parsing, so help is shown even when other arguments are wrong. If both
    // help and version are given, the first one decides.
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            std::cout << (arg == "--version" ? "tarrowind " + std::to_string(buildsettings::VERSION) + "\n" : launchHelp());
            return 0;
        }
    }
    std::string error;
    auto parsed = parseCommandLine(args, error);
    if (!parsed) {
        std::cerr << "tarrowind: " << error << "\n" << USAGE;
        return 2;
    }
    LaunchOptions options = *parsed;
    // A script or a shot implies offscreen, so neither needs --offscreen or a display.
    bool headless = options.offscreen || !options.script.empty() || !options.shotScene.empty();
    if (!headless) {
        std::string reason = noDisplayReason(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"));
        if (!reason.empty()) {
            std::cerr << "tarrowind: " << reason << "\n";
            return 1;
        }
    }
    // Tested up front so that an unreadable file is reported as a usage error at start, not later
    // as a failed request.
    if (!options.caFile.empty() && access(options.caFile.c_str(), R_OK) != 0) {
        std::cerr << "tarrowind: --ca-file: cannot read " << options.caFile.string() << "\n";
        return 2;
    }

    auto logger = std::make_shared<Logger>();
    RuntimeOptions runtimeOptions;
    runtimeOptions.device = *DeviceProfile::byName(options.device);
    runtimeOptions.logger = logger;
    runtimeOptions.resources = options.resources.empty() ? defaultResourcesFolder(programFolder(argv[0])) : options.resources;
    runtimeOptions.documents = options.documents.empty() ? defaultDocumentsFolder() : options.documents;
    runtimeOptions.http = std::make_shared<RecordingHttpClient>(std::make_shared<CurlHttpClient>(logger, CurlHttpClient::TIMEOUT_MS, options.caFile));
    // The link opener is given to the window run alone; headless runs leave that option at its
    // default.
    if (headless)
        runtimeOptions.clock = std::make_shared<ManualClock>();
    else
        runtimeOptions.urlOpener = std::make_shared<SystemUrlOpener>(logger);
    // Missing pictures are worth a warning but do not stop the start.
    std::error_code missing;
    if (!std::filesystem::is_directory(runtimeOptions.resources / "images", missing))
        logger->warn("no images folder in " + runtimeOptions.resources.string() + "; pictures will be missing");

    Runtime runtime(runtimeOptions);
    // The hook runs before the first runOnce, so what it sets up is in place for that first pass.
    if (hooks.startUp)
        hooks.startUp(runtime, options);
    runtime.runOnce();

    // Tested before the script, so a shot wins when both are given and the script is not run.
    if (!options.shotScene.empty())
        return runShot(runtime, options);
    if (!options.script.empty()) {
        TestDriver driver(runtime);
        ScriptRunner runner(driver);
#ifdef TARROWIND_HAS_CONTROL_STEPS
        installControlSteps(runner);
#endif
        // The hooks' installers come after the control steps, and empty ones are skipped. All
        // steps must be installed before runFile reads the script.
        for (const auto& install : hooks.stepInstallers)
            if (install)
                install(runner);
        return runner.runFile(options.script.string(), std::cout, std::cerr);
    }
    if (headless) {
        TestDriver(runtime).idle();
        return 0;
    }
    // Created after the first runOnce, and declared after the runtime it refers to, so it is
    // destroyed first.
    WindowBackEnd window(runtime);
    if (!window.isOpen())
        return 1;
    return window.run();
}

}
