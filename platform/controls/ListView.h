#pragma once
// A list of rows drawn on demand: a row is drawn (onRowRender) when it comes into view and again each
// time it comes back; a row out of view is released, so what it shows must be kept by the list's owner.
// A touch on a row outside its controls goes to onRowTouch; a drag scrolls and cancels the row's touch.

#include "platform/Timers.h"
#include "platform/controls/Scroller.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Rect;

struct ListViewOptions {
    double left { 0 };
    double top { 0 };
    double width { 0 };
    double height { 0 };
    Colour backgroundColour { WHITE };
    double rowHeight { 40 }; // for rows that name none
    Colour rowColour { WHITE };
    Colour overColour { 190, 212, 240, 255 }; // a row while pressed
    Colour lineColour { 200, 200, 200, 255 }; // the separator under each row
    Colour categoryColour { 150, 160, 170, 255 };
    // How long a finger must rest on a row before it shows as pressed.
    int64_t pressDelayMs { 0 };
};

// Unset fields take the list's defaults.
struct RowOptions {
    std::optional<double> rowHeight {};
    std::optional<Colour> rowColour {};
    std::optional<Colour> overColour {};
    std::optional<Colour> lineColour {};
    bool isCategory { false };
    nlohmann::json params {}; // the owner's data for the row, handed back with every event
};

struct ListRow {
    double top { 0 };
    double height { 0 };
    Colour rowColour {};
    Colour overColour {};
    Colour lineColour {};
    bool isCategory { false };
    nlohmann::json params {};
};

struct RowRenderEvent {
    size_t index { 0 };
    ListRow row;
    // The row's group: (0, 0) is its top-left corner; it is width() wide and row.height high.
    std::shared_ptr<Group> view {};
};

enum class RowTouchPhase { Press, Tap, Release, Cancel };
const char* rowTouchPhaseName(RowTouchPhase phase); // "press", "tap", "release", "cancel"

struct RowTouchEvent {
    RowTouchPhase phase { RowTouchPhase::Press };
    size_t index { 0 };
    ListRow row;
    std::shared_ptr<Group> view {}; // null when the row is out of view
};

class ListView : public Scroller {
public:
    static std::shared_ptr<ListView> create(Runtime& runtime, const ListViewOptions& options);

    // Appends a row; when it lies in view it is drawn at once, so set onRowRender first.
    void insertRow(const RowOptions& options = {});
    // Removes every row and returns to the top.
    void deleteAllRows();
    size_t numRows() const { return m_rows.size(); }
    // Null for an index out of range.
    const ListRow* row(size_t index) const;
    // The group of a row while it is drawn, else null.
    std::shared_ptr<Group> rowView(size_t index) const;
    double contentHeight() const override;

    std::function<void(const RowRenderEvent&)> onRowRender;
    std::function<void(const RowTouchEvent&)> onRowTouch;

private:
    ListView(Runtime& runtime, const ListViewOptions& options);
    void scrolled() override;
    void touchPressed(const TouchEvent& event) override;
    void touchReleased(const TouchEvent& event) override;
    void touchCancelled() override;

    struct Drawn {
        std::shared_ptr<Group> view;
        std::shared_ptr<Rect> face;
    };
    void refresh();
    void draw(size_t index);
    void release(size_t index);
    std::optional<size_t> rowAt(double contentY) const;
    void press(size_t index);
    void showPressed(size_t index, bool pressed);
    void tell(RowTouchPhase phase, size_t index);
    void forgetTouch();

    ListViewOptions m_options;
    std::vector<ListRow> m_rows;
    std::vector<Drawn> m_drawn; // one per row; empty while the row is out of view
    std::optional<size_t> m_touchedRow;
    bool m_pressShown { false };
    TimerHandle m_pressTimer;
    bool m_refreshing { false };
};

}
