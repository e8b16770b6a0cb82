#pragma once
// A named scene. The scene object and its fields live for the run; its view is new on every entry.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace platform {

class Group;

struct SceneEvent {
    std::string sceneName {};
    std::shared_ptr<Group> view {}; // the view of the visit the event is about
    nlohmann::json params {}; // as handed to gotoScene (null when none)
};

class Scene {
public:
    virtual ~Scene() = default;

    // Order on a change from A to B: A.exit, B.create (fresh view), the slide, B.enter, A.destroy (with
    // A's old view, already off the stage). Re-entering A runs the same steps on the one scene object.
    virtual void create(SceneEvent&) { }
    virtual void enter(SceneEvent&) { }
    virtual void exit(SceneEvent&) { }
    virtual void destroy(SceneEvent&) { }

    // The view of the current (or latest) visit.
    const std::shared_ptr<Group>& view() const { return m_view; }

private:
    friend class SceneManager;
    std::shared_ptr<Group> m_view {};
};

}
