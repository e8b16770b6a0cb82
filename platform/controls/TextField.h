#pragma once
// A one-line text field. Return reports "submitted"; text wider than the field scrolls so its end stays
// in sight. Its content spans (0, 0) to (width, height) and it is placed at (left, top).

#include "platform/controls/TextEditor.h"

namespace platform {

class TextField : public TextEditor {
public:
    static std::shared_ptr<TextField> create(Runtime& runtime, const TextInputOptions& options);

private:
    TextField(Runtime& runtime, const TextInputOptions& options)
        : TextEditor(runtime, options, false)
    {
    }
    void layoutText() override;
    void returnKey() override { tell(EditPhase::Submitted); }
};

}
