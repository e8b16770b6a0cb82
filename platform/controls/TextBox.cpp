/*
 * Lays out wrapped text, placeholder and caret inside the editor's clipped window; the base class
 * calls layoutText whenever it refreshes.
 */
#include "platform/controls/TextBox.h"

#include "platform/Shapes.h"

namespace platform {

std::shared_ptr<TextBox> TextBox::create(Runtime& runtime, const TextInputOptions& options)
{
    auto box = std::shared_ptr<TextBox>(new TextBox(runtime, options));
    box->build();
    return box;
}

void TextBox::layoutText()
{
    const auto& text = shown();
    double top = 0;
    // While editing, text 120 high in a space of 100 starts at -20, which keeps its end in view;
    // without focus it shows its beginning.
    if (isFocused() && text->height() > innerHeight())
        top = innerHeight() - text->height();
    placeTopLeft(*text, 0, top);
    for (const auto& child : window()->children())
        if (child != text && child != caret())
            placeTopLeft(*child, 0, 0);
    const auto& lines = text->lines();
    const auto& widths = text->lineWidths();
    double lastWidth = widths.empty() ? 0 : widths.back();
    // The empty case is split off because size() - 1 would wrap around on an unsigned zero.
    double lastTop = lines.empty() ? 0 : (lines.size() - 1) * text->lineHeight();
    if (!text->text().empty() && text->text().back() == '\n' && lines.size() < 2) {
        lastWidth = 0;
        lastTop += text->lineHeight();
    }
    // With an inner width of 100 and a caret 2 wide, the caret stops at 98 and is not clipped away
    // after a full line.
    placeTopLeft(*caret(), std::min(lastWidth, innerWidth() - caret()->width()), top + lastTop);
}

}
