#pragma once
// The base of every screen: a scene built with the app's context whose drawing (what it shows, its chrome in
// `m_listHelper`, its timers, transitions and reply listeners) is one platform drawing, ended in one call.
//
// A screen's operations: `initialize` (its data from the scene's params), `calculateMeasurements` (its
// layout record), `drawScreen` (which begins with `beginDrawing`) and its clean-up (`cleanUp` or `cleanup`),
// which is `endDrawing`. A callback of an ended drawing never runs, so no screen guards its own callbacks.

#include "app/scripts/shell/ListHelper.h"
#include "platform/Drawing.h"
#include "platform/Geometry.h"
#include "platform/Scene.h"
#include "platform/controls/ListView.h"

#include <memory>

namespace platform {
class Rect;
}

namespace app {

class AppContext;

class Screen : public platform::Scene {
public:
    explicit Screen(AppContext& context);
    ~Screen() override;

    // Absent while the screen has no drawing; the request function stops its spinner after the last failure.
    ListHelper* listHelper() const { return m_listHelper.get(); }
    bool isDrawn() const { return m_drawing && m_drawing->isActive(); }
    // The drawing's layout record; a screen with entries of its own adds them after calling this.
    void calculateMeasurements();

    // Ends the drawing of the view being discarded. A re-entry draws into a new view before the old one is
    // destroyed, and that new drawing stays.
    void destroy(platform::SceneEvent& event) override;

protected:
    // Ends the last drawing and opens a new one on a fresh layer of `view` (the scene's view when null),
    // with fresh chrome; what the screen draws goes in the returned layer.
    const std::shared_ptr<platform::Group>& beginDrawing(const std::shared_ptr<platform::Group>& view = nullptr);
    void endDrawing();
    // A rect over the whole content area of `group` (the open drawing's layer when null).
    std::shared_ptr<platform::Rect> drawBackground(
        const std::shared_ptr<platform::Group>& group = nullptr, platform::Colour colour = platform::WHITE);
    // A list filling the content below the title bar, with the chrome's row height and black separators.
    platform::ListViewOptions listBelowTitleBar() const;
    // The open drawing's layer; null when there is none.
    std::shared_ptr<platform::Group> layer() const;
    platform::Drawing* drawing() const { return m_drawing.get(); }
    // Whether the last drawing was made in `view`.
    bool drawsIn(const std::shared_ptr<platform::Group>& view) const;

    AppContext& m_context;
    std::unique_ptr<ListHelper> m_listHelper;

private:
    std::shared_ptr<platform::Drawing> m_drawing;
    std::weak_ptr<platform::Group> m_drawingView;
};

}
