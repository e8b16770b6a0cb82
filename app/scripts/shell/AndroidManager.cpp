/*
 * Listens for the back key from construction on and answers its release with the stored action, or
 * by leaving the app when none is stored. Screens replace that action through addBack. The
 * listener's callback holds `this`, so the manager has to live until the listener is removed.
 */
#include "app/scripts/shell/AndroidManager.h"

#include "platform/controls/ImageButton.h"

namespace app {

AndroidManager::AndroidManager(platform::Runtime& runtime, std::string eulaUrl)
    : m_runtime(runtime)
    , m_eulaUrl(std::move(eulaUrl))
    , m_defaultManager(runtime)
{
    m_backEvent = m_runtime.addKeyListener(
        [this](const platform::KeyEvent& event) { return handleKey(event); }, platform::Lifetime::App);
}

// Every key is reported handled, so the system takes no action of its own while the listener is installed.
bool AndroidManager::handleKey(const platform::KeyEvent& event)
{
    if (event.keyName == "back" && event.phase == platform::KeyPhase::Up) {
        // A copy runs, since a back action that redraws its screen replaces m_backFunction while running.
        if (auto back = m_backFunction)
            back();
        else
            exitApp();
    }
    return true;
}

void AndroidManager::exitApp()
{
    m_runtime.exitApp();
}

// Replaces the earlier action; an empty function makes the back key leave the app again.
void AndroidManager::addBack(std::function<void()> fn)
{
    m_backFunction = std::move(fn);
}

// Removes only the listener and keeps the stored action. The listener is installed only in the
// constructor, so a later addBack has no effect on the key.
void AndroidManager::removeBack()
{
    if (m_backEvent.isValid())
        m_runtime.removeListener(m_backEvent);
    m_backEvent = {};
}

// Takes `pos` as the button's centre and moves it down by one height. With height 40 and pos.y 100
// the button spans 80 to 120, its type is 14, and pos.y becomes 140.
double AndroidManager::addEulaButton(
    Point& pos, double width, double height, const std::shared_ptr<platform::Group>& group)
{
    platform::ImageButtonOptions options;
    options.defaultFile = "images/button.png";
    options.overFile = "images/button.png";
    options.width = width;
    options.height = height;
    options.label = "EULA";
    options.fontSize = 0.35 * height;
    options.labelColour = platform::BLACK;
    options.overLabelColour = platform::BLACK;
    auto button = platform::ImageButton::create(m_runtime, options);
    button->onPress = [this](const platform::ButtonEvent&) { m_runtime.urlOpener().open(m_eulaUrl); };
    button->setReferencePoint(platform::ReferencePoint::Center);
    button->setPosition(pos.x, pos.y);
    if (group)
        group->insert(button);
    pos.y += height;
    return height;
}

}
