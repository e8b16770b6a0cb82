/*
 * Moves the runtime from one scene to another in two halves. gotoScene passes a request to begin,
 * which exits the old scene, opens a new visit and view, and starts the slide; finish then enters
 * the new scene and destroys the old view. With a slide, update joins the halves once it is over;
 * without one, begin calls finish itself. m_change is set across both halves, and requests made
 * meanwhile wait in m_pending, to be taken in order.
 */
#include "platform/SceneManager.h"

#include "platform/Group.h"
#include "platform/Logger.h"
#include "platform/Runtime.h"

namespace platform {

nlohmann::json parseParams(const std::string& text, Logger& logger)
{
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        logger.warn("scene params are not JSON; the scene gets none");
        return nullptr;
    }
    return parsed;
}

SceneManager::SceneManager(Runtime& runtime)
    : m_runtime(runtime)
    , m_appVisit(std::make_shared<Visit>("", 0))
    , m_currentVisit(m_appVisit)
{
}

void SceneManager::registerScene(const std::string& name, SceneFactory factory)
{
    // An empty std::function would throw when begin calls it, so it is refused here.
    if (!factory) {
        m_runtime.log().warn("scene " + name + " registered without a factory");
        return;
    }
    m_factories[name] = std::move(factory);
}

bool SceneManager::hasScene(const std::string& name) const { return m_factories.count(name) > 0; }

std::shared_ptr<Scene> SceneManager::getScene(const std::string& name) const
{
    auto found = m_scenes.find(name);
    return found == m_scenes.end() ? nullptr : found->second;
}

void SceneManager::gotoScene(const std::string& name, SceneOptions options)
{
    if (!hasScene(name)) {
        m_runtime.log().warn("there is no scene named " + name);
        return;
    }
    if (m_change || m_eventDepth > 0) {
        m_pending.emplace_back(name, std::move(options));
        return;
    }
    begin(name, std::move(options));
}

void SceneManager::begin(const std::string& name, SceneOptions options)
{
    m_runtime.cancelTouch();
    auto& scene = m_scenes[name];
    if (!scene) {
        scene = m_factories[name]();
        if (!scene) {
            // The lookup above inserted an empty slot; erasing it makes the next request try the
            // factory again. The current scene has not been exited yet and stays.
            m_scenes.erase(name);
            m_runtime.log().warn("the factory of scene " + name + " made no scene");
            return;
        }
    }
    Change change;
    change.from = m_currentName;
    change.to = name;
    change.scene = scene;
    change.options = std::move(options);
    change.oldVisit = m_currentVisit;
    m_change = change;

    ++m_eventDepth;
    if (auto old = getScene(change.from)) {
        // Taken before m_view is replaced below: on re-entry both scenes are one object and the
        // old view would be lost.
        change.oldView = old->m_view;
        m_change->oldView = change.oldView;
        SceneEvent event { change.from, change.oldView, change.options.params };
        old->exit(event);
    }
    // The keyboard goes with the view being left, also when its scene keeps the field that held it.
    m_runtime.clearKeyboardFocus();
    // Everything the old visit owns dies here; its requests go on without their listeners.
    if (change.oldVisit != m_appVisit) {
        change.oldVisit->end();
        m_runtime.timers().cancelAll(*change.oldVisit);
        m_runtime.transitions().cancelAll(*change.oldVisit);
    }
    m_currentName = name;
    // Opened before create, so what create registers belongs to the new visit.
    m_currentVisit = std::make_shared<Visit>(name, ++m_visitCount);
    auto view = m_runtime.display().newGroup(m_runtime.sceneLayer());
    scene->m_view = view;
    bool slides = change.options.effect == SceneEffect::SlideLeft && change.options.timeMs > 0;
    double width = m_runtime.contentSize().width;
    // At a width of 320 the new view slides from 320 to 0 while the old one goes to -320.
    if (slides)
        view->setX(width);
    SceneEvent event { name, view, change.options.params };
    scene->create(event);
    --m_eventDepth;

    if (!slides) {
        finish();
        return;
    }
    auto& transitions = m_runtime.transitions();
    if (change.oldView)
        transitions.start(change.oldView, TransitionTarget { .x = -width }, change.options.timeMs, {}, nullptr);
    transitions.start(view, TransitionTarget { .x = 0 }, change.options.timeMs,
        [this] {
            // Sets only a flag, so enter and destroy run from update and not inside this callback.
            if (m_change)
                m_change->slideDone = true;
        },
        nullptr);
}

void SceneManager::finish()
{
    // The optional stays engaged after the move, so a gotoScene from enter or destroy is queued
    // until the reset below.
    Change change = std::move(*m_change);
    ++m_eventDepth;
    auto view = change.scene->m_view;
    if (view)
        view->setX(0);
    SceneEvent entered { change.to, view, change.options.params };
    change.scene->enter(entered);
    if (change.oldView) {
        change.oldView->removeSelf();
        auto old = getScene(change.from);
        // The destroy runs in the old visit, which has ended: whatever it starts dies at once.
        auto visitNow = m_currentVisit;
        m_currentVisit = change.oldVisit;
        SceneEvent destroyed { change.from, change.oldView, change.options.params };
        if (old)
            old->destroy(destroyed);
        m_currentVisit = visitNow;
        // Emptied after destroy, which can still use the view's children.
        change.oldView->removeAll();
    }
    --m_eventDepth;
    m_change.reset();
    runPending();
}

void SceneManager::runPending()
{
    if (m_pending.empty() || m_change)
        return;
    auto [name, options] = std::move(m_pending.front());
    m_pending.pop_front();
    begin(name, std::move(options));
}

bool SceneManager::update()
{
    if (m_change && m_change->slideDone) {
        finish();
        return true;
    }
    // Reached when a factory made no scene: begin then returns without finish, which would have
    // run the next request.
    if (!m_change && !m_pending.empty() && m_eventDepth == 0) {
        runPending();
        return true;
    }
    return false;
}

}
