/*
 * Runs a script against a TestDriver, stopping at the first failure. For each line, run takes the
 * first word as the step's name, looks it up in m_steps and hands the step a StepContext holding
 * the rest both as split words and as raw text. The built-in steps, installed by the constructor,
 * check their arguments and call the driver. A failing step returns false and leaves its reason in
 * ctx.error, which run prints with the file and line before it returns 1.
 */
#include "platform/Script.h"

#include <charconv>
#include <fstream>
#include <istream>

namespace platform {

namespace {

std::string trim(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

std::string unquote(const std::string& text)
{
    // Strips only the outermost pair: "a" "b" becomes a" "b, and a lone quote stays.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

// The first word (quoted or not) and the trimmed rest.
std::pair<std::string, std::string> splitFirst(const std::string& text)
{
    std::string t = trim(text);
    // "New Game" fast gives New Game and fast. Without a closing quote the text splits at the
    // first blank, so "New Game gives "New and Game.
    if (!t.empty() && t.front() == '"') {
        size_t close = t.find('"', 1);
        if (close != std::string::npos)
            return { t.substr(1, close - 1), trim(t.substr(close + 1)) };
    }
    size_t blank = t.find_first_of(" \t");
    if (blank == std::string::npos)
        return { t, {} };
    return { t.substr(0, blank), trim(t.substr(blank + 1)) };
}

// The whole text must be a number: from_chars stops at the p of 12px, so the end check refuses it.
// A leading plus is refused too.
bool toNumber(const std::string& text, double& value)
{
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool needWords(StepContext& ctx, size_t count, const char* usage)
{
    if (ctx.words.size() >= count)
        return true;
    ctx.error = std::string("usage: ") + usage;
    return false;
}

bool driverResult(StepContext& ctx, bool ok)
{
    if (!ok)
        ctx.error = ctx.driver.lastError();
    return ok;
}

void installBuiltInSteps(ScriptRunner& runner)
{
    runner.addStep("tap", [](StepContext& ctx) {
        // Uses the raw rest, so tap New Game needs no quotes; needWords sets only a minimum.
        return needWords(ctx, 1, "tap TEXT") && driverResult(ctx, ctx.driver.tap(unquote(ctx.rest)));
    });
    runner.addStep("tapat", [](StepContext& ctx) {
        double x = 0;
        double y = 0;
        if (ctx.words.size() != 2 || !toNumber(ctx.words[0], x) || !toNumber(ctx.words[1], y)) {
            ctx.error = "usage: tapat X Y";
            return false;
        }
        return driverResult(ctx, ctx.driver.tapAt(x, y));
    });
    runner.addStep("type", [](StepContext& ctx) {
        // type "First name" Ann Lee gives the label First name and the text Ann Lee. An empty text
        // is let through, an empty label is not.
        auto [label, text] = splitFirst(ctx.rest);
        if (label.empty()) {
            ctx.error = "usage: type LABEL TEXT";
            return false;
        }
        return driverResult(ctx, ctx.driver.type(label, unquote(text)));
    });
    runner.addStep("drag", [](StepContext& ctx) {
        double x = 0;
        double y = 0;
        size_t n = ctx.words.size();
        if (n < 3 || !toNumber(ctx.words[n - 2], x) || !toNumber(ctx.words[n - 1], y)) {
            ctx.error = "usage: drag NAME X Y";
            return false;
        }
        std::string name = ctx.rest;
        // Cuts the two numbers off the end, as the name may hold blanks: red ball 40 60 becomes
        // red ball 40, then red ball.
        for (int i = 0; i < 2; ++i)
            name = trim(name.substr(0, name.find_last_of(" \t")));
        return driverResult(ctx, ctx.driver.drag(unquote(name), x, y));
    });
    runner.addStep("advance", [](StepContext& ctx) {
        double ms = 0;
        if (ctx.words.size() != 1 || !toNumber(ctx.words[0], ms) || ms < 0) {
            ctx.error = "usage: advance MS";
            return false;
        }
        // A fraction is dropped: 16.9 advances 16.
        ctx.driver.advance(static_cast<int64_t>(ms));
        return true;
    });
    runner.addStep("idle", [](StepContext& ctx) {
        ctx.driver.idle();
        return true;
    });
    runner.addStep("press", [](StepContext& ctx) {
        return needWords(ctx, 1, "press BUTTON") && driverResult(ctx, ctx.driver.pressAlert(unquote(ctx.rest)));
    });
    runner.addStep("expect", [](StepContext& ctx) {
        std::string text = unquote(ctx.rest);
        if (ctx.driver.isShowing(text))
            return true;
        ctx.error = "expected \"" + text + "\" to be shown";
        return false;
    });
    runner.addStep("scene", [](StepContext& ctx) {
        ctx.out << ctx.driver.scene() << "\n";
        return true;
    });
    runner.addStep("dump", [](StepContext& ctx) {
        ctx.out << ctx.driver.dump();
        return true;
    });
    runner.addStep("layout", [](StepContext& ctx) { return driverResult(ctx, ctx.driver.checkLayout()); });
    runner.addStep("shot", [](StepContext& ctx) {
        return needWords(ctx, 1, "shot FILE") && driverResult(ctx, ctx.driver.screenshot(unquote(ctx.rest)));
    });
}

}

std::vector<std::string> splitScriptWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string rest = trim(line);
    // Tests the rest, not the word, so a quoted empty word "" is kept and does not end the loop.
    while (!rest.empty()) {
        auto [word, remainder] = splitFirst(rest);
        words.push_back(word);
        rest = remainder;
    }
    return words;
}

ScriptRunner::ScriptRunner(TestDriver& driver)
    : m_driver(driver)
{
    installBuiltInSteps(*this);
}

void ScriptRunner::addStep(const std::string& name, ScriptStep step) { m_steps[name] = std::move(step); }

int ScriptRunner::run(std::istream& script, const std::string& fileName, std::ostream& out, std::ostream& err)
{
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Counts blank and comment lines too, so messages give the line's true place in the
        // script.
        ++number;
        std::string text = trim(line);
        // A # starts a comment only at the front of a line; tap #3 is a normal step.
        if (text.empty() || text.front() == '#')
            continue;
        auto [name, rest] = splitFirst(text);
        auto step = m_steps.find(name);
        std::string where = fileName + ":" + std::to_string(number) + ": ";
        if (step == m_steps.end()) {
            err << where << "unknown step \"" << name << "\" in: " << text << "\n";
            return 1;
        }
        auto words = splitScriptWords(rest);
        // The context is fresh for each step, so no error text carries over from an earlier one.
        StepContext ctx { m_driver, words, rest, out, {} };
        if (!step->second(ctx)) {
            err << where << (ctx.error.empty() ? "step failed" : ctx.error) << " (line: " << text << ")\n";
            return 1;
        }
    }
    return 0;
}

int ScriptRunner::runFile(const std::string& file, std::ostream& out, std::ostream& err)
{
    std::ifstream in(file);
    if (!in) {
        err << file << ": cannot read the script\n";
        return 1;
    }
    return run(in, file, out, err);
}

}
