#include <gtest/gtest.h>

#include "BuildSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct ScriptRun {
    int status { -1 };
    std::string out;
    std::string err;
};

std::filesystem::path buildDir()
{
    const char* dir = std::getenv("TARROWIND_BUILD_DIR");
    return dir ? dir : buildsettings::BUILD_DIR;
}

std::string slurp(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the real program with a script, without a shell.
ScriptRun runScript(const std::string& script, const std::filesystem::path& folder)
{
    auto scriptFile = folder / "script.txt";
    std::ofstream(scriptFile) << script;
    std::string program = (buildDir() / "tarrowind").string();
    std::vector<std::string> args { program, "--offscreen", "--device", "phone", "--documents",
        (folder / "docs").string(), "--script", scriptFile.string() };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (folder / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    ScriptRun run;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = slurp(folder / "out.txt");
    run.err = slurp(folder / "err.txt");
    return run;
}

struct ScriptCommand : ::testing::Test {
    std::filesystem::path folder;
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarrowind-script-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_F(ScriptCommand, RunsTheDemoDumpsAndShoots)
{
    ScriptRun run = runScript("# the demo scene\n"
                        "idle\n"
                        "scene\n"
                        "expect Tarrowind\n"
                        "tap \"Tap me\"\n"
                        "expect Hello\n"
                        "press OK\n"
                        "dump\n"
                        "shot " + (folder / "shot.png").string() + "\n",
        folder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("demo.Hello\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("text \"Tarrowind\" "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("roundedRect 160,536 320x64 #f0c83cff 1 name=demoButton"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\"Hello\""), std::string::npos) << "the alert was answered";
    EXPECT_TRUE(std::filesystem::file_size(folder / "shot.png") > 1000);
}

TEST_F(ScriptCommand, AFailingStepExitsNonZeroNamingTheLine)
{
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        { "idle\nexpect Tarrowind\nexpect Nowhere\n", "script.txt:3: expected \"Nowhere\" to be shown" },
        { "tap Missing\n", "script.txt:1: nothing shows \"Missing\"" },
        { "\nfly away\n", "script.txt:2: unknown step \"fly\"" },
        { "advance soon\n", "script.txt:1: usage: advance MS" },
        { "press OK\n", "script.txt:1: no alert is shown" },
    };
    for (const auto& c : cases) {
        ScriptRun run = runScript(c.script, folder);
        EXPECT_EQ(run.status, 1) << c.script;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(ScriptCommand, BadCommandLinesAreRefused)
{
    std::string program = (buildDir() / "tarrowind").string();
    for (std::vector<std::string> args : { std::vector<std::string> { "--device", "watch" },
             std::vector<std::string> { "--bogus" }, std::vector<std::string> { "--script" } }) {
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        int status = 0;
        ::waitpid(child, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(WEXITSTATUS(status), 2) << args[1];
    }
}

}
