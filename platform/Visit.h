#pragma once
// One showing of a scene. Listeners, timers and transitions made while it is current belong to it and
// die when the scene is left; outside any scene they belong to the app.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Where a registration belongs: the current visit (default) or the app, to outlive the visit.
enum class Lifetime { Visit, App };

class Visit {
public:
    Visit(std::string sceneName, uint64_t number)
        : m_sceneName(std::move(sceneName))
        , m_number(number)
    {
    }
    const std::string& sceneName() const { return m_sceneName; }
    uint64_t number() const { return m_number; } // 0 is the app itself, which never ends
    bool isActive() const { return m_active; }
    void end() { m_active = m_number == 0; }

private:
    std::string m_sceneName;
    uint64_t m_number { 0 };
    bool m_active { true };
};

// Wraps a callback so it runs only while `visit` is active: the one guard for late replies and events.
template <typename... Args>
std::function<void(Args...)> boundToVisit(std::shared_ptr<const Visit> visit, std::function<void(Args...)> callback)
{
    return [visit = std::move(visit), callback = std::move(callback)](Args... args) {
        if (visit->isActive() && callback)
            callback(args...);
    };
}

}
