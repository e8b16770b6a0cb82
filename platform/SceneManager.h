#pragma once
// Named scenes, changes between them with a slide, and the visit that each entry opens.

#include "platform/Scene.h"
#include "platform/Visit.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Runtime;
class Group;
class Logger;

enum class SceneEffect { None, SlideLeft };

struct SceneOptions {
    SceneEffect effect { SceneEffect::SlideLeft };
    int64_t timeMs { 400 };
    nlohmann::json params {}; // null: no params
};

// Params written as JSON text; a text that is not JSON gives null and a log line.
nlohmann::json parseParams(const std::string& text, Logger& logger);

using SceneFactory = std::function<std::shared_ptr<Scene>()>;

class SceneManager {
public:
    explicit SceneManager(Runtime& runtime);

    void registerScene(const std::string& name, SceneFactory factory);
    bool hasScene(const std::string& name) const;

    // Starts the change at once when none runs (A.exit and B.create happen inside this call); a change
    // asked for while one runs, or from inside a scene event, starts right after it. An unknown name is
    // logged and ignored.
    void gotoScene(const std::string& name, SceneOptions options = {});

    // The scene being shown or entered ("" before the first change).
    const std::string& currentSceneName() const { return m_currentName; }
    // The scene object of that name, made at its first entry; null before.
    std::shared_ptr<Scene> getScene(const std::string& name) const;
    bool isChanging() const { return m_change.has_value(); }

    // The visit registrations now belong to: the current scene's, or the app's outside any scene.
    const std::shared_ptr<Visit>& currentVisit() const { return m_currentVisit; }
    const std::shared_ptr<Visit>& appVisit() const { return m_appVisit; }

    // Runs the next step of a change when its slide is over; the runtime calls it once per turn.
    bool update();

private:
    struct Change {
        std::string from;
        std::string to;
        std::shared_ptr<Group> oldView;
        std::shared_ptr<Visit> oldVisit;
        std::shared_ptr<Scene> scene;
        SceneOptions options;
        bool slideDone { false };
    };

    void begin(const std::string& name, SceneOptions options);
    void finish();
    void runPending();

    Runtime& m_runtime;
    std::map<std::string, SceneFactory> m_factories {};
    std::map<std::string, std::shared_ptr<Scene>> m_scenes {};
    std::string m_currentName {};
    std::shared_ptr<Visit> m_appVisit {};
    std::shared_ptr<Visit> m_currentVisit {};
    std::optional<Change> m_change {};
    std::deque<std::pair<std::string, SceneOptions>> m_pending {};
    uint64_t m_visitCount { 0 };
    int m_eventDepth { 0 };
};

}
