#pragma once
// A vertically scrolling view. Its content lives in content(), in the view's own coordinates (0, 0 is
// the top-left corner of the unscrolled view); the content's height comes from what is put in it, and
// the view opens at the top.

#include "platform/controls/Scroller.h"

namespace platform {

struct ScrollViewOptions {
    double left { 0 };
    double top { 0 };
    double width { 0 };
    double height { 0 };
    Colour backgroundColour { WHITE };
};

class ScrollView : public Scroller {
public:
    static std::shared_ptr<ScrollView> create(Runtime& runtime, const ScrollViewOptions& options);

    // Puts an object into the scrolled content (not into the view's frame).
    void insert(const std::shared_ptr<DisplayObject>& child) { content()->insert(child); }
    double contentHeight() const override;

private:
    ScrollView(Runtime& runtime, double width, double height)
        : Scroller(runtime, width, height)
    {
    }
};

}
