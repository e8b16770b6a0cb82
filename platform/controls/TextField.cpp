/*
 * Places the text, the caret and the remaining children of a one-line field. The factory finishes
 * construction in two steps, and each layout pass first works out the text's left edge, then hangs
 * the caret on it.
 */
#include "platform/controls/TextField.h"

#include "platform/Shapes.h"

namespace platform {

std::shared_ptr<TextField> TextField::create(Runtime& runtime, const TextInputOptions& options)
{
    // The constructor is private, so std::make_shared could not call it. build() runs on the
    // finished object, where virtual calls reach this class's overrides.
    auto field = std::shared_ptr<TextField>(new TextField(runtime, options));
    field->build();
    return field;
}

void TextField::layoutText()
{
    const auto& text = shown();
    double room = innerWidth();
    double width = text->width();
    double left = 0;
    // With room 100, text 130 and caret 2, left is -32: the text ends at 98 and the caret fills 98
    // to 100.
    if (width > room)
        left = room - width - caret()->width(); // the end, where typing happens, stays in sight
    else if (text->align() == TextAlign::Center)
        left = (room - width) / 2;
    else if (text->align() == TextAlign::Right)
        left = room - width - caret()->width();
    double middle = innerHeight() / 2;
    placeTopLeft(*text, left, middle - text->height() / 2);
    // The other children follow the same alignment but reserve no caret width.
    for (const auto& child : window()->children())
        if (child != text && child != caret()) {
            double placeholderLeft = text->align() == TextAlign::Center ? (room - child->width()) / 2
                : text->align() == TextAlign::Right                    ? room - child->width()
                                                                       : 0;
            placeTopLeft(*child, placeholderLeft, middle - child->height() / 2);
        }
    // For an empty text the measured width is ignored and the caret stands at the text's left
    // edge.
    placeTopLeft(*caret(), left + (text->text().empty() ? 0 : width), middle - caret()->height() / 2);
}

}
