#include "app/scripts/shell/ListHelper.h"

#include "app/scripts/shell/AppContext.h"
#include "platform/Runtime.h"

namespace app {

namespace {

const platform::Colour BADGE_RED { 220, 20, 20, 255 };

}

ListHelper::ListHelper(AppContext& context)
    : m_context(context)
    , m_runtime(context.runtime())
    , m_manager(context.state().m_manager.get())
{
    m_measurer.calculateDPI(m_runtime.device());
}

ListHelper::~ListHelper() = default;

double ListHelper::statusBarHeight() const
{
    return m_runtime.device().statusBarHeight;
}

platform::Size ListHelper::contentSize() const
{
    return m_runtime.contentSize();
}

void ListHelper::calculateMeasurements()
{
    platform::Size content = contentSize();
    m_measurements = computeMeasurements({ m_measurer.getPixels(1).height, content.width, content.height, statusBarHeight() });
    m_measurements.textBox = m_manager ? m_manager->getTextBoxMeasurements(m_measurements.button)
                                       : textBoxFor(m_measurements.button, content.width);
}

void ListHelper::drawTabBar(const std::shared_ptr<platform::Group>& group, const std::string& title)
{
    if (m_titleBar) {
        if (m_text)
            m_text->setText(title);
        return;
    }
    platform::Display& display = m_runtime.display();
    platform::Size content = contentSize();
    const Measurements& m = m_measurements;
    createSpinner(group);
    m_titleBar = display.newImage(group, "images/gradient.jpg", content.width, m.toolbarHeight);
    m_titleBar->setReferencePoint(platform::ReferencePoint::TopLeft);
    m_titleBar->setPosition(0, statusBarHeight());
    m_text = display.newText(group,
        { .text = title, .font = m.fontName, .fontSize = 1.4 * m.fontSize, .colour = platform::WHITE });
    m_text->setPosition(0.5 * content.width, statusBarHeight() + 0.5 * m.toolbarHeight);
}

void ListHelper::drawChatNotifier(const std::shared_ptr<platform::Group>& group, double x, double y,
    platform::ReferencePoint point, int unreadCount)
{
    if (unreadCount <= 0)
        return;
    platform::Display& display = m_runtime.display();
    const Measurements& m = m_measurements;
    double side = 1.1 * m.fontSize;
    auto square = display.newRoundedRect(group, side, side, 0.1 * side);
    square->setFillColour(BADGE_RED);
    square->setStroke(platform::BLACK, 1);
    square->setReferencePoint(point);
    square->setPosition(x, y);
    auto count = display.newText(group,
        { .text = std::to_string(unreadCount), .font = m.fontName, .fontSize = m.fontSize, .colour = platform::WHITE });
    count->setPosition(platform::getCenterX(*square), platform::getCenterY(*square));
}

}
