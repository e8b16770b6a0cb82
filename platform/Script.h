#pragma once
// The script language of the command line: one step a line, run on a TestDriver.

#include "platform/TestDriver.h"

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace platform {

// Splits a line into words; "double quotes" keep blanks inside one word.
std::vector<std::string> splitScriptWords(const std::string& line);

struct StepContext {
    TestDriver& driver;
    std::vector<std::string> words {}; // after the step's name
    std::string rest {}; // the line after the step's name, trimmed, quotes kept
    std::ostream& out;
    std::string error {}; // set by a failing step
};

// A step returns false (with ctx.error) to stop the script with a non-zero exit.
using ScriptStep = std::function<bool(StepContext& ctx)>;

class ScriptRunner {
public:
    // With the built-in steps: tap, tapat, type, drag, advance, idle, press, expect, scene, dump, layout,
    // shot.
    explicit ScriptRunner(TestDriver& driver);
    // Adds or replaces a step (the controls add scroll and pull).
    void addStep(const std::string& name, ScriptStep step);
    bool hasStep(const std::string& name) const { return m_steps.count(name) > 0; }
    // Runs every line; prints each failure as "FILE:LINE: message". Returns 0 or 1.
    int run(std::istream& script, const std::string& fileName, std::ostream& out, std::ostream& err);
    int runFile(const std::string& file, std::ostream& out, std::ostream& err);

private:
    TestDriver& m_driver;
    std::map<std::string, ScriptStep> m_steps {};
};

// Registered step sets that every ScriptRunner gets (the controls register theirs at start-up).
using StepInstaller = std::function<void(ScriptRunner&)>;

}
