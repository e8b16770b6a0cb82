#pragma once
// One showing of a scene, or one drawing within it. Listeners, timers and transitions made while it is
// current belong to it and die when it ends; outside any scene they belong to the app.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Where a registration belongs: the screen's current drawing (default; the visit when the screen has none
// open), the current visit (to outlive a redraw) or the app (to outlive the visit).
enum class Lifetime { Drawing, Visit, App };

class Visit {
public:
    // A visit `within` another (a drawing within its scene's visit) also ends when the outer one does.
    Visit(std::string sceneName, uint64_t number, std::shared_ptr<const Visit> within = {})
        : m_sceneName(std::move(sceneName))
        , m_number(number)
        , m_within(std::move(within))
    {
    }
    const std::string& sceneName() const { return m_sceneName; }
    uint64_t number() const { return m_number; } // 0 is the app itself, which never ends
    const std::shared_ptr<const Visit>& within() const { return m_within; }
    bool isActive() const { return m_active && (!m_within || m_within->isActive()); }
    void end() { m_active = m_number == 0; }

private:
    std::string m_sceneName;
    uint64_t m_number { 0 };
    std::shared_ptr<const Visit> m_within;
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
