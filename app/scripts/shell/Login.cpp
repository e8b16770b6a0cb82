#include "app/scripts/shell/Login.h"

#include "app/scripts/shell/AppContext.h"
#include "platform/Runtime.h"

namespace app {

namespace {

const platform::Colour MESSAGE_RED { 220, 0, 0, 255 };

}

Login::Login(AppContext& context)
    : Screen(context)
{
}

void Login::enter(platform::SceneEvent& event)
{
    std::string message;
    if (event.params.is_object() && event.params.contains("message") && event.params["message"].is_string())
        message = event.params["message"].get<std::string>();
    drawLogin(event.view, message);
}

void Login::exit(platform::SceneEvent&)
{
    cleanup();
}

void Login::calculateMeasurements()
{
    m_listHelper = std::make_unique<ListHelper>(m_context);
    m_listHelper->calculateMeasurements();
}

void Login::drawLogin(const std::shared_ptr<platform::Group>& view, const std::string& message)
{
    cleanup();
    calculateMeasurements();
    platform::Display& display = m_context.runtime().display();
    platform::Size content = m_context.runtime().contentSize();
    const Measurements& m = m_listHelper->getMeasurements();
    double top = m_context.runtime().device().statusBarHeight;

    auto background = display.newRect(view, content.width, content.height);
    background->setReferencePoint(platform::ReferencePoint::TopLeft);
    background->setPosition(0, 0);
    m_displayObjects.push_back(background);

    if (!message.empty()) {
        auto error = display.newText(view,
            { .text = message, .font = m.fontName, .fontSize = m.fontSize, .wrapWidth = content.width,
                .align = platform::TextAlign::Center, .colour = MESSAGE_RED });
        error->setReferencePoint(platform::ReferencePoint::TopCenter);
        error->setPosition(0.5 * content.width, top + 0.02 * content.height);
        m_displayObjects.push_back(error);
    }

    auto title = display.newText(view, { .text = "Tarrowind", .font = m.fontName, .fontSize = 2 * m.fontSize });
    title->setPosition(0.5 * content.width, 0.4 * content.height);
    m_displayObjects.push_back(title);
}

void Login::cleanup()
{
    for (auto& object : m_displayObjects)
        object->removeSelf();
    m_displayObjects.clear();
    if (m_listHelper)
        m_listHelper->cleanup();
    m_listHelper.reset();
}

}
