#pragma once
// A multi-line text box wrapping to its width, editable or not. Return starts a new line; while
// editing, text taller than the box scrolls so its last line stays in sight. Its content spans
// (0, 0) to (width, height) and it is placed at (left, top).

#include "platform/controls/TextEditor.h"

namespace platform {

class TextBox : public TextEditor {
public:
    static std::shared_ptr<TextBox> create(Runtime& runtime, const TextInputOptions& options);

private:
    TextBox(Runtime& runtime, const TextInputOptions& options)
        : TextEditor(runtime, options, true)
    {
    }
    void layoutText() override;
    void returnKey() override { insert("\n"); }
};

}
