/*
 * Sets up a scroller whose content height is measured from what it holds.
 */
#include "platform/controls/ScrollView.h"

namespace platform {

std::shared_ptr<ScrollView> ScrollView::create(Runtime& runtime, const ScrollViewOptions& options)
{
    auto view = std::shared_ptr<ScrollView>(new ScrollView(runtime, options.width, options.height));
    view->build();
    view->setPosition(options.left, options.top);
    view->setBackgroundColour(options.backgroundColour);
    return view;
}

double ScrollView::contentHeight() const
{
    if (content()->numChildren() == 0)
        return 0;
    // Measured from the view's top: content from 50 to 300 gives 300, content wholly above it
    // gives 0.
    return std::max(0.0, content()->localContentBounds().bottom);
}

}
