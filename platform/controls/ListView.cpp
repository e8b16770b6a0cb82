/*
 * Keeps each row's place, colours and data in m_rows and its display objects in m_drawn, two
 * vectors that share one index. Inserting and scrolling both lead to refresh(), which makes or
 * removes the display objects. Touches reported by the scroller become row phases: a tap tells
 * Press, Release and Tap in that order. The touched row, the shown press and the delay timer form
 * one state, which forgetTouch() clears together.
 */
#include "platform/controls/ListView.h"

#include "platform/Runtime.h"
#include "platform/controls/ControlSupport.h"

#include <algorithm>
#include <cmath>

namespace platform {

const char* rowTouchPhaseName(RowTouchPhase phase)
{
    switch (phase) {
    case RowTouchPhase::Press:
        return "press";
    case RowTouchPhase::Tap:
        return "tap";
    case RowTouchPhase::Release:
        return "release";
    case RowTouchPhase::Cancel:
        return "cancel";
    }
    return "";
}

std::shared_ptr<ListView> ListView::create(Runtime& runtime, const ListViewOptions& options)
{
    auto list = std::shared_ptr<ListView>(new ListView(runtime, options));
    list->build();
    list->setPosition(options.left, options.top);
    list->setBackgroundColour(options.backgroundColour);
    return list;
}

ListView::ListView(Runtime& runtime, const ListViewOptions& options)
    : Scroller(runtime, options.width, options.height)
    , m_options(options)
{
    // Written as a negation so that NaN gets the default too, besides zero and negative heights.
    if (!(m_options.rowHeight > 0))
        m_options.rowHeight = 40;
}

void ListView::insertRow(const RowOptions& options)
{
    ListRow row;
    // Each row starts where the last one ends: heights 40, 60 and 60 give tops 0, 40 and 100.
    // rowAt() searches by halves and needs this order.
    row.top = contentHeight();
    double height = options.rowHeight.value_or(m_options.rowHeight);
    row.height = height > 0 && std::isfinite(height) ? height : m_options.rowHeight;
    row.isCategory = options.isCategory;
    row.rowColour = options.rowColour.value_or(options.isCategory ? m_options.categoryColour : m_options.rowColour);
    row.overColour = options.overColour.value_or(m_options.overColour);
    row.lineColour = options.lineColour.value_or(m_options.lineColour);
    row.params = options.params;
    m_rows.push_back(std::move(row));
    // Both vectors must have grown before refresh() indexes them.
    m_drawn.emplace_back();
    refresh();
}

void ListView::deleteAllRows()
{
    // Comes first, while the touched row still exists to get its colour back.
    forgetTouch();
    for (size_t i = 0; i < m_drawn.size(); ++i)
        release(i);
    m_rows.clear();
    m_drawn.clear();
    scrollTo(0);
}

const ListRow* ListView::row(size_t index) const { return index < m_rows.size() ? &m_rows[index] : nullptr; }

std::shared_ptr<Group> ListView::rowView(size_t index) const
{
    return index < m_drawn.size() ? m_drawn[index].view : nullptr;
}

double ListView::contentHeight() const { return m_rows.empty() ? 0 : m_rows.back().top + m_rows.back().height; }

void ListView::scrolled() { refresh(); }

// Draws the rows that came into view and releases those that left it. A row's owner may insert or
// delete rows while it is drawn, so every step re-reads the list.
void ListView::refresh()
{
    // A render handler that inserts a row comes back here and returns at once; the outer loop then
    // reaches the new row, because it reads the size again at each turn.
    if (m_refreshing)
        return;
    m_refreshing = true;
    double top = scrollY(), bottom = scrollY() + viewHeight();
    auto inView = [&](size_t i) { return m_rows[i].top < bottom && m_rows[i].top + m_rows[i].height > top; };
    for (size_t i = 0; i < m_drawn.size(); ++i)
        if (m_drawn[i].view && !inView(i))
            release(i);
    // While the list is pulled past its top the scroll position is negative, and the clamp to 0
    // still finds the first row. With no row at that position the loop is skipped.
    for (size_t i = rowAt(std::max(0.0, top)).value_or(m_rows.size()); i < m_rows.size() && m_rows[i].top < bottom; ++i)
        if (!m_drawn[i].view && inView(i))
            draw(i);
    m_refreshing = false;
}

void ListView::draw(size_t index)
{
    const ListRow& row = m_rows[index];
    Display& display = runtime().display();
    auto view = display.newGroup(content());
    view->setPosition(0, row.top);
    auto face = display.newRect(view, viewWidth(), row.height);
    placeTopLeft(*face, 0, 0);
    // A row that is redrawn while its press is shown keeps the pressed colour.
    bool pressed = m_touchedRow == index && m_pressShown;
    face->setFillColour(pressed ? row.overColour : row.rowColour);
    auto separator = display.newRect(view, viewWidth(), 1);
    placeTopLeft(*separator, 0, row.height - 1);
    separator->setFillColour(row.lineColour);
    // Recorded before the handler runs, so rowView() already answers inside it. The event carries
    // a copy of the row, which stays valid if the handler inserts rows and the vector moves.
    m_drawn[index] = { view, face };
    if (auto handler = onRowRender)
        handler(RowRenderEvent { index, row, view });
}

void ListView::release(size_t index)
{
    if (m_drawn[index].view)
        m_drawn[index].view->removeSelf();
    m_drawn[index] = {};
}

std::optional<size_t> ListView::rowAt(double contentY) const
{
    // Finds the first row that starts below the point; the one before it is the candidate. With
    // tops 0, 40 and 100 and an end at 160, 40 gives row 1, while -5 and 160 give none.
    auto after = std::upper_bound(
        m_rows.begin(), m_rows.end(), contentY, [](double y, const ListRow& row) { return y < row.top; });
    if (after == m_rows.begin())
        return std::nullopt;
    size_t index = static_cast<size_t>(after - m_rows.begin()) - 1;
    if (contentY >= m_rows[index].top + m_rows[index].height)
        return std::nullopt;
    return index;
}

void ListView::touchPressed(const TouchEvent& event)
{
    forgetTouch();
    auto index = rowAt(content()->contentToLocal({ event.x, event.y }).y);
    if (!index || m_rows[*index].isCategory)
        return;
    m_touchedRow = index;
    if (m_options.pressDelayMs <= 0) {
        press(*index);
        return;
    }
    // The timer holds the list weakly, so a waiting press does not keep it alive.
    std::weak_ptr<ListView> weak = std::static_pointer_cast<ListView>(shared_from_this());
    size_t touched = *index;
    m_pressTimer = runtime().startTimer(m_options.pressDelayMs, [weak, touched] {
        auto list = weak.lock();
        if (list && list->m_touchedRow == touched && !list->m_pressShown && !list->isDragging())
            list->press(touched);
    });
}

void ListView::touchReleased(const TouchEvent&)
{
    if (!m_touchedRow)
        return;
    size_t index = *m_touchedRow;
    // A tap shorter than the delay shows its press only now, so the owner still hears Press before
    // Release.
    if (!m_pressShown)
        press(index);
    // Cleared before the owner is told, so a handler may delete rows without an old touch left
    // behind.
    forgetTouch();
    tell(RowTouchPhase::Release, index);
    tell(RowTouchPhase::Tap, index);
}

void ListView::touchCancelled()
{
    if (!m_touchedRow)
        return;
    size_t index = *m_touchedRow;
    bool wasPressed = m_pressShown;
    forgetTouch();
    // A drag that starts before the press was shown tells the owner nothing, since no Press needs
    // undoing.
    if (wasPressed)
        tell(RowTouchPhase::Cancel, index);
}

void ListView::press(size_t index)
{
    m_pressShown = true;
    showPressed(index, true);
    tell(RowTouchPhase::Press, index);
}

void ListView::showPressed(size_t index, bool pressed)
{
    if (index < m_drawn.size() && m_drawn[index].face)
        m_drawn[index].face->setFillColour(pressed ? m_rows[index].overColour : m_rows[index].rowColour);
}

void ListView::tell(RowTouchPhase phase, size_t index)
{
    auto handler = onRowTouch;
    // An earlier handler may have emptied the list: if Release deletes all rows, the Tap that
    // follows is dropped here.
    if (handler && index < m_rows.size())
        handler(RowTouchEvent { phase, index, m_rows[index], m_drawn[index].view });
}

void ListView::forgetTouch()
{
    if (m_touchedRow)
        showPressed(*m_touchedRow, false);
    // The timer may have fired already, so only a running one is cancelled.
    if (m_pressTimer.isValid() && runtime().timers().isRunning(m_pressTimer))
        runtime().cancelTimer(m_pressTimer);
    m_pressTimer = {};
    m_touchedRow.reset();
    m_pressShown = false;
}

}
