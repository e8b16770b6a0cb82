#pragma once
// Drives a runtime as a user would, on the manual clock: find, tap, type, drag, advance, idle, alerts.

#include "platform/RecordingHttpClient.h"
#include "platform/Runtime.h"
#include "platform/ScriptedHttpClient.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DriverOptions {
    std::string device { "phone" };
    // The transport; default: a ScriptedHttpClient (reachable through scripted()).
    std::shared_ptr<HttpClient> http {};
    // Empty: a fresh temporary folder, removed with the driver.
    std::filesystem::path documents {};
    // Empty: the build tree (TARROWIND_BUILD_DIR or buildsettings::BUILD_DIR), which holds images/.
    std::filesystem::path resources {};
    // Runs once the runtime exists (the app's start-up).
    std::function<void(Runtime&)> startUp {};
    // Log lines go to stderr too.
    bool echoLog { false };
};

struct FoundObject {
    std::shared_ptr<DisplayObject> object {};
    std::string kind {};
    std::string text {};
    std::string name {};
    Bounds bounds {}; // content coordinates
    Colour colour {};
    double alpha { 1 };
    bool isVisible { true };
};

class TestDriver {
public:
    explicit TestDriver(DriverOptions options = {});
    // Drives an existing runtime (the script command); it must run on a manual clock.
    explicit TestDriver(Runtime& runtime);
    ~TestDriver();

    Runtime& runtime() { return *m_runtime; }
    ManualClock& clock() { return *m_clock; }
    // The scripted transport, or null when another was given.
    ScriptedHttpClient* scripted() { return m_scripted.get(); }
    const std::filesystem::path& documentsFolder() const { return m_documents; }

    // The top-most visible object (alerts first) whose text or name equals `text`; hidden ones are found
    // only when no visible one matches.
    std::optional<FoundObject> find(const std::string& text) const;
    std::vector<FoundObject> findAll(const std::string& text) const;
    // Taps the centre of what find() gives (it must be visible); false with lastError() otherwise.
    bool tap(const std::string& text);
    bool tapAt(double x, double y);
    // Types into the text entry whose placeholder is `label`, else the one nearest to the right of or
    // below a visible text equal to `label`.
    bool type(const std::string& label, const std::string& text);
    // Drags the found object from its centre to (x, y) in a few moves.
    bool drag(const std::string& text, double x, double y);
    void advance(int64_t ms);
    // Waits in real time while a request is on the network; otherwise advances in 50 ms steps until no
    // transition or scene change runs and no one-shot timer is due within 2 s (at most 10 simulated minutes).
    void idle();
    std::optional<AlertInfo> alert() const { return m_runtime->alerts().top(); }
    bool pressAlert(const std::string& button);
    std::string scene() const { return m_runtime->scenes().currentSceneName(); }
    // Every request sent since the driver started (any transport).
    const std::vector<HttpRequest>& requests() const;
    bool screenshot(const std::filesystem::path& file);
    // The display tree as one line per visible object: kind, "text" or image, bounds, colour, alpha.
    std::string dump() const;

    // Where the screen showing (the alert, while one shows) lets a text leave the screen or its clip, or lay
    // it over another text or a button it is not the label of; one line a problem, naming the texts.
    std::vector<std::string> layoutProblems() const;
    // False with lastError() listing layoutProblems() when there are any.
    bool checkLayout();

    // Texts shown: every visible text object's text and the top alert's title and message.
    bool isShowing(const std::string& text) const;
    const std::string& lastError() const { return m_lastError; }

private:
    void init(const DriverOptions& options);
    bool fail(std::string message);

    std::unique_ptr<Runtime> m_owned {};
    Runtime* m_runtime { nullptr };
    std::shared_ptr<ManualClock> m_clock {};
    std::shared_ptr<ScriptedHttpClient> m_scripted {};
    std::shared_ptr<RecordingHttpClient> m_recorder {};
    std::filesystem::path m_documents {};
    bool m_ownsDocuments { false };
    std::string m_lastError {};
};

}
