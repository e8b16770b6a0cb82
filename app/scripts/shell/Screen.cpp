/*
 * Gives a scene one drawing at a time, together with the list helper that measures for it.
 * beginDrawing creates both and endDrawing releases both, so helpers that use the measurements may
 * run only between the two calls, and after calculateMeasurements.
 */
#include "app/scripts/shell/Screen.h"

#include "app/scripts/shell/AppContext.h"
#include "platform/Runtime.h"

namespace app {

Screen::Screen(AppContext& context)
    : m_context(context)
{
}

Screen::~Screen() = default;

void Screen::destroy(platform::SceneEvent& event)
{
    // A view other than the one drawn in leaves the current drawing alone.
    if (drawsIn(event.view))
        endDrawing();
}

bool Screen::drawsIn(const std::shared_ptr<platform::Group>& view) const
{
    return m_drawing && view && m_drawingView.lock() == view;
}

const std::shared_ptr<platform::Group>& Screen::beginDrawing(const std::shared_ptr<platform::Group>& view)
{
    // Any earlier drawing is ended first, so a redraw never leaves two behind.
    endDrawing();
    const std::shared_ptr<platform::Group>& parent = view ? view : this->view();
    m_drawing = m_context.runtime().beginDrawing(parent);
    // Kept as a weak reference, so remembering the view does not keep it alive.
    m_drawingView = parent;
    m_listHelper = std::make_unique<ListHelper>(m_context);
    return m_drawing->layer();
}

void Screen::endDrawing()
{
    if (m_drawing)
        m_drawing->end();
    m_drawing.reset();
    m_listHelper.reset();
}

std::shared_ptr<platform::Rect> Screen::drawBackground(const std::shared_ptr<platform::Group>& group, platform::Colour colour)
{
    platform::Runtime& runtime = m_context.runtime();
    platform::Size content = runtime.contentSize();
    auto background = runtime.display().newRect(group ? group : layer(), content.width, content.height);
    background->setReferencePoint(platform::ReferencePoint::TopLeft);
    background->setPosition(0, 0);
    background->setFillColour(colour);
    return background;
}

void Screen::calculateMeasurements()
{
    m_listHelper->calculateMeasurements();
}

platform::ListViewOptions Screen::listBelowTitleBar() const
{
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = m_context.runtime().contentSize();
    platform::ListViewOptions options;
    options.top = m.topLeft.y;
    options.width = content.width;
    // The list fills what is left below the title bar: a height of 480 with the top at 44 gives
    // 436.
    options.height = content.height - m.topLeft.y;
    options.rowHeight = m.rowHeight;
    options.lineColour = platform::BLACK;
    return options;
}

std::shared_ptr<platform::Group> Screen::layer() const
{
    return isDrawn() ? m_drawing->layer() : nullptr;
}

}
