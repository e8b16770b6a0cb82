#pragma once
// What the one-line text field and the multi-line text box share: the typed text, the placeholder,
// secure entry drawn as dots, the keyboard focus and the editing events.

#include "platform/Text.h"
#include "platform/TextEntry.h"
#include "platform/controls/ControlSupport.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Rect;
struct TextInputEvent;

struct TextInputOptions {
    double left { 0 };
    double top { 0 };
    double width { 0 };
    double height { 0 };
    std::string font {}; // empty: the controls' default font
    double fontSize { 14 };
    TextAlign align { TextAlign::Left };
    Colour textColour { BLACK };
    std::string text {};
    std::string placeholder {}; // shown in grey while the text is empty
    bool isSecure { false }; // text fields: every character drawn as a dot
    bool isEditable { true }; // text boxes: false shows the text only
    Colour backgroundColour { WHITE };
};

enum class EditPhase { Began, Editing, Submitted, Ended };
const char* editPhaseName(EditPhase phase); // "began", "editing", "submitted", "ended"

struct TextEditEvent {
    EditPhase phase { EditPhase::Began };
    std::string text {}; // the whole text after the change
    std::string newCharacters {}; // with Editing: what was typed (empty for a deletion)
    std::shared_ptr<DisplayObject> target {};
};

class TextEditor : public Control, public TextEntry {
public:
    const std::string& text() const { return m_text; }
    // Replaces the text without an editing event.
    void setText(const std::string& text);
    void setPlaceholder(const std::string& placeholder);
    bool isSecure() const { return m_options.isSecure; }
    void setSecure(bool secure);
    bool isEditable() const { return m_options.isEditable; }
    void setEditable(bool editable);
    void setTextColour(Colour colour);
    // What is drawn: the text, or a dot per character for secure entry.
    std::string shownText() const;

    // Takes the keyboard (ending another field's editing); "began".
    void focus();
    bool isFocused() const;
    // Gives the keyboard back; "ended" when it was held.
    void endEditing();

    std::function<void(const TextEditEvent&)> onUserInput;

    // TextEntry, for the test driver.
    void typeText(const std::string& text) override;
    std::string enteredText() const override { return m_text; }
    std::string placeholder() const override { return m_options.placeholder; }
    TextEntry* textEntry() override { return this; }

    double width() const override { return m_options.width; }
    double height() const override { return m_options.height; }
    Bounds localBox() const override { return { 0, 0, m_options.width, m_options.height }; }
    Point pivot() const override;

protected:
    TextEditor(Runtime& runtime, const TextInputOptions& options, bool multiLine);
    void build();
    // Inside padding, the box the text is drawn in.
    double padding() const;
    double innerWidth() const { return std::max(0.0, m_options.width - 2 * padding()); }
    double innerHeight() const { return std::max(0.0, m_options.height - 2 * padding()); }
    void tell(EditPhase phase, const std::string& newCharacters = {});
    const std::shared_ptr<Text>& shown() const { return m_shown; }
    const std::shared_ptr<Rect>& caret() const { return m_caret; }
    const std::shared_ptr<Group>& window() const { return m_window; }
    // Places the drawn text and the caret inside the window.
    virtual void layoutText() = 0;
    // The keyboard's Return key.
    virtual void returnKey() = 0;
    void insert(const std::string& characters);

private:
    bool touch(const TouchEvent& event) override;
    void onKey(const TextInputEvent& event);
    void backspace();
    void refresh();

    TextInputOptions m_options;
    bool m_multiLine;
    std::string m_text;
    std::shared_ptr<Rect> m_background;
    std::shared_ptr<Group> m_window;
    std::shared_ptr<Text> m_shown;
    std::shared_ptr<Text> m_placeholder;
    std::shared_ptr<Rect> m_caret;
};

// Ends the editing of whichever field holds the keyboard and hides the keyboard.
void dismissKeyboard(Runtime& runtime);

}
