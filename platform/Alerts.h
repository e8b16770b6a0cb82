#pragma once
// Modal alerts: stacked, drawn above every scene, blocking touches below; answered by a button or closed.

#include "platform/Group.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Display;

enum class AlertAction { Clicked, Closed };

struct AlertResult {
    AlertAction action { AlertAction::Closed };
    int index { -1 }; // 0-based button index when clicked
};

struct AlertHandle {
    uint64_t id { 0 };
    bool isValid() const { return id != 0; }
};

struct AlertInfo {
    AlertHandle handle {};
    std::string title {};
    std::string message {};
    std::vector<std::string> buttons {};
};

class Alerts {
public:
    Alerts(Display& display, Size contentSize);

    // The listener runs once, after the alert left the screen. Alerts belong to the app, not to a visit.
    AlertHandle show(const std::string& title, const std::string& message, std::vector<std::string> buttons,
        std::function<void(const AlertResult&)> listener);
    // Closes an alert without a button (listener: Closed); false when it is no longer shown.
    bool cancel(AlertHandle handle);
    // Answers the top alert as if the button were pressed; false when there is none or no such button.
    bool press(int index);
    bool press(const std::string& label);

    bool isShowing() const { return !m_stack.empty(); }
    std::optional<AlertInfo> top() const;
    std::vector<AlertInfo> all() const; // bottom first
    // The layer drawn above the stage: one group per alert, the top alert last.
    const std::shared_ptr<Group>& layer() const { return m_layer; }

private:
    struct Entry {
        AlertInfo info;
        std::shared_ptr<Group> group;
        std::function<void(const AlertResult&)> listener;
    };
    std::shared_ptr<Group> build(const AlertInfo& info);
    void answer(uint64_t id, AlertResult result);

    Display& m_display;
    Size m_contentSize {};
    std::shared_ptr<Group> m_layer {};
    std::vector<Entry> m_stack {};
    uint64_t m_nextId { 1 };
};

}
