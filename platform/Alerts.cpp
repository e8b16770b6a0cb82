/*
 * Builds each alert as a group holding a full-size dimmer, a centred box, texts and buttons, and
 * keeps these groups in m_layer in the same order as the entries of m_stack, newest last. Button
 * taps, press and cancel all end in answer, which takes the alert out of both and then runs its
 * listener. Alerts are found by id and not by position, so a lower one can be cancelled while
 * others stay above it.
 */
#include "platform/Alerts.h"

#include "platform/Display.h"

#include <algorithm>

namespace platform {

namespace {
constexpr Colour DIM { 0, 0, 0, 110 };
constexpr Colour BOX { 245, 245, 245, 255 };
constexpr Colour BUTTON { 228, 228, 232, 255 };
constexpr Colour BUTTON_TEXT { 0, 96, 220, 255 };
}

Alerts::Alerts(Display& display, Size contentSize)
    : m_display(display)
    , m_contentSize(contentSize)
    , m_layer(Group::createRoot())
{
    m_layer->setLogger(display.logger());
}

// Ids count up from 1, so 0 stays the invalid handle and the handle of a closed alert matches
// nothing later. With an empty button list, only cancel can close the alert.
AlertHandle Alerts::show(const std::string& title, const std::string& message, std::vector<std::string> buttons,
    std::function<void(const AlertResult&)> listener)
{
    AlertInfo info { { m_nextId++ }, title, message, std::move(buttons) };
    Entry entry { info, build(info), std::move(listener) };
    m_layer->insert(entry.group);
    m_stack.push_back(std::move(entry));
    return info.handle;
}

std::shared_ptr<Group> Alerts::build(const AlertInfo& info)
{
    double w = m_contentSize.width;
    double h = m_contentSize.height;
    double unit = std::min(w, h);
    double boxWidth = 0.8 * unit;
    double padding = 0.04 * unit;
    double titleSize = 0.045 * unit;
    double textSize = 0.038 * unit;
    double buttonHeight = 0.1 * unit;

    auto group = m_display.newGroup();
    auto dim = m_display.newRect(group, w, h);
    dim->setAnchor(0, 0);
    dim->setFillColour(DIM);
    dim->onTouch = [](const TouchEvent&) { return true; }; // nothing below an alert is touched
    dim->onTap = [](const TapEvent&) { return true; };

    auto content = m_display.newGroup();
    // y runs down from the top of the box as parts are added, and ends as the height of the box.
    // Empty texts take no room.
    double y = padding;
    auto addText = [&](const std::string& text, const char* font, double size) {
        if (text.empty())
            return;
        auto label = m_display.newText(content,
            TextOptions { text, font, size, boxWidth - 2 * padding, TextAlign::Center, BLACK });
        label->setAnchor(0.5, 0);
        label->setPosition(boxWidth / 2, y);
        y += label->height() + padding / 2;
    };
    addText(info.title, SYSTEM_FONT_BOLD, titleSize);
    addText(info.message, SYSTEM_FONT, textSize);
    y += padding / 2;

    bool sideBySide = info.buttons.size() <= 2;
    // For a 640 x 1136 content size the box is 512 wide with padding 25.6, so two buttons get (512
    // - 76.8) / 2 = 217.6 each, and the second starts at 268.8. Three or more are stacked at full
    // width.
    double buttonWidth = sideBySide && info.buttons.size() == 2 ? (boxWidth - 3 * padding) / 2 : boxWidth - 2 * padding;
    for (size_t i = 0; i < info.buttons.size(); ++i) {
        auto button = m_display.newGroup(content);
        auto face = m_display.newRoundedRect(button, buttonWidth, buttonHeight, buttonHeight * 0.15);
        face->setAnchor(0, 0);
        face->setFillColour(BUTTON);
        auto label = m_display.newText(button, TextOptions { info.buttons[i], SYSTEM_FONT_BOLD, textSize, 0,
                                                  TextAlign::Center, BUTTON_TEXT });
        label->setPosition(buttonWidth / 2, buttonHeight / 2);
        double bx = padding + (sideBySide ? static_cast<double>(i) * (buttonWidth + padding) : 0);
        button->setPosition(bx, y);
        // Buttons side by side share one row, so y moves on only after the last of them; stacked
        // buttons each move it.
        if (!sideBySide || i + 1 == info.buttons.size())
            y += buttonHeight + (sideBySide ? 0 : padding / 2);
        // The tap handler outlives info, so it captures copies of the id and index.
        uint64_t id = info.handle.id;
        int index = static_cast<int>(i);
        button->onTap = [this, id, index](const TapEvent&) {
            answer(id, { AlertAction::Clicked, index });
            return true;
        };
        button->onTouch = [](const TouchEvent&) { return true; };
    }
    y += padding;

    // Made last because its height is known only now, then inserted at index 0 so that it is drawn
    // behind the texts and buttons.
    auto box = m_display.newRoundedRect(nullptr, boxWidth, y, 0.03 * unit);
    box->setAnchor(0, 0);
    box->setFillColour(BOX);
    box->setStroke({ 160, 160, 160, 255 }, 1);
    content->insert(0, box);
    content->setPosition((w - boxWidth) / 2, (h - y) / 2);
    group->insert(content);
    return group;
}

void Alerts::answer(uint64_t id, AlertResult result)
{
    auto found = std::find_if(m_stack.begin(), m_stack.end(), [id](const Entry& e) { return e.info.handle.id == id; });
    if (found == m_stack.end())
        return;
    // The entry is moved out and erased before the listener runs, because the listener may show or
    // cancel alerts and so change m_stack. An id already answered returns above, which keeps the
    // listener to one call.
    Entry entry = std::move(*found);
    m_stack.erase(found);
    entry.group->removeSelf();
    if (entry.listener)
        entry.listener(result);
}

bool Alerts::cancel(AlertHandle handle)
{
    bool shown = std::any_of(
        m_stack.begin(), m_stack.end(), [&](const Entry& e) { return e.info.handle.id == handle.id; });
    if (shown)
        answer(handle.id, { AlertAction::Closed, -1 });
    return shown;
}

bool Alerts::press(int index)
{
    if (m_stack.empty() || index < 0 || static_cast<size_t>(index) >= m_stack.back().info.buttons.size())
        return false;
    answer(m_stack.back().info.handle.id, { AlertAction::Clicked, index });
    return true;
}

bool Alerts::press(const std::string& label)
{
    if (m_stack.empty())
        return false;
    const auto& buttons = m_stack.back().info.buttons;
    // With duplicate labels the first match is pressed.
    auto found = std::find(buttons.begin(), buttons.end(), label);
    return found != buttons.end() && press(static_cast<int>(found - buttons.begin()));
}

std::optional<AlertInfo> Alerts::top() const
{
    if (m_stack.empty())
        return std::nullopt;
    return m_stack.back().info;
}

std::vector<AlertInfo> Alerts::all() const
{
    std::vector<AlertInfo> infos;
    for (const auto& e : m_stack)
        infos.push_back(e.info);
    return infos;
}

}
