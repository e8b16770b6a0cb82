/*
 * Runs scripts against a small demo scene and checks the exit status, the printed output and the
 * error messages. Most of the tests call launch inside the test process with the standard streams
 * diverted to strings. The last one starts the separate platform_demo program and reads its output
 * from files. A fixture gives each test its own temporary folder for scripts, documents and
 * pictures. Status 0 means success, 1 a failed or unreadable script and 2 a bad command line.
 */
#include "platform/Launcher.h"

#include <gtest/gtest.h>

#include "BuildSettings.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

// POSIX leaves it to the program to declare this; it passes the test's own environment on to the
// child.
extern char** environ;

using namespace platform;

namespace {

std::filesystem::path buildDir()
{
    const char* dir = std::getenv("TARROWIND_BUILD_DIR");
    return dir ? dir : buildsettings::BUILD_DIR;
}

// A small scene standing in for the app: a title and a button that raises an alert.
class DemoScene : public Scene {
public:
    // The scene keeps a reference, so the runtime must outlive it.
    explicit DemoScene(Runtime& runtime)
        : m_runtime(runtime)
    {
    }
    void create(SceneEvent& event) override
    {
        auto& display = m_runtime.display();
        auto title = display.newText(event.view, { "Tarrowind", APP_FONT, 50, 0, TextAlign::Center, WHITE });
        title->setPosition(320, 200);
        // Placed by its centre, the 320 x 64 button has its top left at 320 - 160 = 160 and 568 -
        // 32 = 536. These are the numbers the dump is checked for, together with the colour 240,
        // 200, 60 written as f0c83c.
        auto button = display.newRoundedRect(event.view, 320, 64, 12);
        button->setPosition(320, 568);
        button->setFillColour({ 240, 200, 60, 255 });
        button->setName("demoButton");
        // The handler captures this, so the scene must live as long as the button can be tapped.
        button->onTap = [this](const TapEvent&) {
            m_runtime.showAlert("Hello", "The platform layer runs.", { "OK" });
            return true;
        };
        // The label lies over the button and has no handler of its own, so a tap on its text still
        // reaches the button.
        auto label = display.newText(event.view, { "Tap me", APP_FONT, 30, 0, TextAlign::Center, BLACK });
        label->setPosition(320, 568);
    }

private:
    Runtime& m_runtime;
};

// What one run left behind. The status starts at -1, which none of the tests expects.
struct CommandRun {
    int status { -1 };
    std::string out;
    std::string err;
};

struct ScriptCommand : ::testing::Test {
    std::filesystem::path folder;
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so it needs a string it can change, and the
        // folder is read from that string afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "tarrowind-script-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Runs the command line as the program does, with the demo as the app.
    CommandRun run(std::vector<std::string> args)
    {
        // The program name goes in before any pointers are taken, since inserting can move the
        // strings.
        args.insert(args.begin(), "tarrowind");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        // A C argument list ends with a null pointer, which is not part of the count passed to
        // launch.
        argv.push_back(nullptr);
        LaunchHooks hooks;
        hooks.startUp = [](Runtime& runtime, const LaunchOptions&) {
            runtime.log().setEcho(false);
            // A new DemoScene is made for each visit, unlike a factory that returns one shared
            // object.
            runtime.scenes().registerScene("demo.Hello", [&runtime] { return std::make_shared<DemoScene>(runtime); });
            runtime.gotoScene("demo.Hello");
        };
        std::ostringstream out;
        std::ostringstream err;
        // The old buffers must be put back before out and err go away, or the standard streams
        // would be left writing to destroyed buffers.
        auto* oldOut = std::cout.rdbuf(out.rdbuf());
        auto* oldErr = std::cerr.rdbuf(err.rdbuf());
        int status = launch(static_cast<int>(args.size()), argv.data(), hooks);
        std::cout.rdbuf(oldOut);
        std::cerr.rdbuf(oldErr);
        return { status, out.str(), err.str() };
    }
    CommandRun runScript(const std::string& script)
    {
        auto file = folder / "script.txt";
        // The temporary stream is closed at the end of this statement, so the whole script is on
        // disk before the run opens it.
        std::ofstream(file) << script;
        return run({ "--offscreen", "--device", "phone", "--resources", buildDir().string(), "--documents",
            (folder / "docs").string(), "--script", file.string() });
    }
};

TEST_F(ScriptCommand, RunsADemoScriptDumpsAndShoots)
{
    CommandRun result = runScript("# the demo scene\n"
                                  "idle\n"
                                  "scene\n"
                                  "expect Tarrowind\n"
                                  "tap \"Tap me\"\n"
                                  "expect Hello\n"
                                  "expect The platform layer runs.\n"
                                  "press OK\n"
                                  "dump\n"
                                  "shot "
        + (folder / "shot.png").string() + "\n");
    EXPECT_EQ(result.status, 0) << result.err;
    // Searching backwards from position 0 can match just at the start, so this checks that the
    // scene name is the first thing printed.
    EXPECT_EQ(result.out.rfind("demo.Hello\n", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("\ntext \"Tarrowind\" "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\nroundedRect 160,536 320x64 #f0c83cff 1 name=demoButton\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\ntext \"Tap me\" "), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("\"Hello\""), std::string::npos) << "the alert was answered before the dump";
    ASSERT_TRUE(std::filesystem::exists(folder / "shot.png"));
    EXPECT_GT(std::filesystem::file_size(folder / "shot.png"), 1000u);
}

TEST_F(ScriptCommand, AFailingStepExitsNonZeroNamingTheLine)
{
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        { "idle\nexpect Tarrowind\nexpect Nowhere\n", "script.txt:3: expected \"Nowhere\" to be shown" },
        { "idle\ntap Missing\n", "script.txt:2: nothing shows \"Missing\"" },
        { "\nfly away\n", "script.txt:2: unknown step \"fly\"" },
        { "advance soon\n", "script.txt:1: usage: advance MS" },
        { "press OK\n", "script.txt:1: no alert is shown" },
        { "idle\ntapat 320\n", "script.txt:2: usage: tapat X Y" },
    };
    for (const auto& c : cases) {
        CommandRun result = runScript(c.script);
        EXPECT_EQ(result.status, 1) << c.script;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST_F(ScriptCommand, BadCommandLinesAreRefused)
{
    // An unknown device, an unknown option and an option without its value are refused with the
    // usage text.
    for (const auto& args : { std::vector<std::string> { "--device", "watch" }, std::vector<std::string> { "--bogus" },
             std::vector<std::string> { "--script" } }) {
        CommandRun result = run(args);
        EXPECT_EQ(result.status, 2) << args[0];
        EXPECT_NE(result.err.find("usage: tarrowind"), std::string::npos);
    }
    // An empty script has no step that can fail, so it succeeds.
    CommandRun missing = runScript("");
    EXPECT_EQ(missing.status, 0);
    CommandRun unreadable = run({ "--offscreen", "--resources", buildDir().string(), "--script",
        (folder / "none.txt").string() });
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_NE(unreadable.err.find("cannot read the script"), std::string::npos);
}

}

namespace {

// A file that can't be opened gives an empty string, so a missing output file shows up as a failed
// search.
std::string slurp(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The real program, started without a shell: one demo script whose dump prints and whose last line fails.
TEST_F(ScriptCommand, TheDemoProgramRunsAScriptAndExitsNonZeroOnAFailedExpect)
{
    std::string program = (buildDir() / "platform_demo").string();
    ASSERT_TRUE(std::filesystem::exists(program)) << "build the platform_demo target";
    auto script = folder / "demo.txt";
    // The step takes the rest of the line as its text, so "Tap me" works here without the quotes
    // used in the other script.
    std::ofstream(script) << "idle\nexpect Tarrowind\ntap Tap me\nexpect Hello\npress OK\ndump\nexpect Goodbye\n";
    // The strings must stay alive and unmoved until the program has been started, because argv
    // points into them. With no shell in between, paths with spaces need no quoting.
    std::vector<std::string> args { program, "--offscreen", "--documents", (folder / "docs").string(), "--script",
        script.string() };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are the child's standard output and error. They get separate files, so
    // the dump and the failure message can be checked apart.
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (folder / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    // posix_spawn returns the error number itself, with 0 for success.
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child has ended by this point, so both files are complete before they are read.
    posix_spawn_file_actions_destroy(&actions);
    std::string out = slurp(folder / "out.txt");
    std::string err = slurp(folder / "err.txt");
    // An exit status exists just when the child ended normally and not by a signal, so this comes
    // first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_NE(out.find("roundedRect 160,536 320x64 #f0c83cff 1 name=demoButton"), std::string::npos) << out;
    EXPECT_NE(out.find("text \"Tap me\""), std::string::npos) << out;
    EXPECT_NE(err.find("demo.txt:7: expected \"Goodbye\" to be shown"), std::string::npos) << err;
}

}
