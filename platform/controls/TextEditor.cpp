/*
 * Holds the typed text and turns taps, keys and calls into a redrawn window and editing events. A
 * tap leads to focus(), which registers onKey with the runtime; keys then reach insert, backspace
 * or the subclass's returnKey. An edit keeps one order: m_text changes, refresh() updates what is
 * drawn, and tell() informs the listener last. Focus is not stored here but asked of the runtime,
 * so it must be switched before refresh() for the caret to be right. build() has to precede any
 * call that redraws.
 */
#include "platform/controls/TextEditor.h"

#include "platform/Runtime.h"
#include "platform/controls/ControlLook.h"

namespace platform {

namespace {

const Colour PLACEHOLDER_GREY { 150, 150, 150, 255 };
const Colour FRAME_GREY { 160, 160, 160, 255 };
const char* DOT = "\xE2\x80\xA2";

// Counts the bytes that do not have the UTF-8 continuation form 10xxxxxx. An "é" stored as C3 A9
// counts once, for its first byte.
size_t countCodePoints(const std::string& text)
{
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

}

const char* editPhaseName(EditPhase phase)
{
    switch (phase) {
    case EditPhase::Began:
        return "began";
    case EditPhase::Editing:
        return "editing";
    case EditPhase::Submitted:
        return "submitted";
    case EditPhase::Ended:
        return "ended";
    }
    return "";
}

void dismissKeyboard(Runtime& runtime)
{
    auto holder = runtime.keyboardFocus();
    // An editor is ended through its own method so that its caret goes and its listener hears
    // Ended; any other holder just loses the keyboard.
    if (auto* editor = dynamic_cast<TextEditor*>(holder.get()))
        editor->endEditing();
    else
        runtime.clearKeyboardFocus();
}

TextEditor::TextEditor(Runtime& runtime, const TextInputOptions& options, bool multiLine)
    : Control(runtime)
    , m_options(options)
    , m_multiLine(multiLine)
    , m_text(options.text)
{
    m_options.width = std::max(0.0, m_options.width);
    m_options.height = std::max(0.0, m_options.height);
    if (m_options.font.empty())
        m_options.font = currentTheme(runtime).defaultFont;
    // Written as a negation so that a NaN size also falls back to 14.
    if (!(m_options.fontSize > 0))
        m_options.fontSize = 14;
}

void TextEditor::build()
{
    listen();
    setPosition(m_options.left, m_options.top);
    Display& display = runtime().display();
    auto me = self();
    m_background = display.newRect(me, m_options.width, m_options.height);
    placeTopLeft(*m_background, 0, 0);
    m_background->setFillColour(m_options.backgroundColour);
    m_background->setStroke(FRAME_GREY, 1);
    m_window = display.newGroup(me);
    m_window->setPosition(padding(), padding());
    m_window->setClip(Bounds { 0, 0, innerWidth(), innerHeight() });
    // One-line text passes 0 as its wrap width, so a very narrow multi-line box passes at least 1
    // to stay distinct from it.
    double wrap = m_multiLine ? std::max(1.0, innerWidth()) : 0;
    // The placeholder stays inside the box: one line shrinks to its width, several wrap to its height.
    m_placeholder = display.newText(m_window,
        TextOptions { m_options.placeholder, m_options.font, m_options.fontSize, wrap, m_options.align, PLACEHOLDER_GREY,
            m_multiLine ? TextFit::Wrap : TextFit::Shrink, std::max(1.0, innerWidth()), std::max(1.0, innerHeight()) });
    m_shown = display.newText(m_window,
        TextOptions { shownText(), m_options.font, m_options.fontSize, wrap, m_options.align, m_options.textColour });
    // The caret takes its height from the drawn text's line height, so the text has to exist
    // first.
    m_caret = display.newRect(m_window, 2, m_shown->lineHeight());
    m_caret->setFillColour(m_options.textColour);
    m_caret->setVisible(false);
    refresh();
}

Point TextEditor::pivot() const
{
    if (!referencePoint())
        return { 0, 0 };
    return { anchorX() * m_options.width, anchorY() * m_options.height };
}

// A box 200 by 30 gets a padding of 5; from a shorter side of 36 upward it stays at 6. A sixth at
// most on each side leaves room inside even a tiny box.
double TextEditor::padding() const { return std::min(6.0, std::min(m_options.width, m_options.height) / 6); }

void TextEditor::setText(const std::string& text)
{
    m_text = text;
    refresh();
}

void TextEditor::setPlaceholder(const std::string& placeholder)
{
    m_options.placeholder = placeholder;
    m_placeholder->setText(placeholder);
    refresh();
}

void TextEditor::setSecure(bool secure)
{
    // A request for dots is ignored in a multi-line editor.
    m_options.isSecure = secure && !m_multiLine;
    refresh();
}

void TextEditor::setEditable(bool editable)
{
    // The flag is cleared first, so a listener that calls focus() on hearing Ended is turned down.
    m_options.isEditable = editable;
    if (!editable)
        endEditing();
}

void TextEditor::setTextColour(Colour colour)
{
    m_options.textColour = colour;
    m_shown->setFillColour(colour);
    m_caret->setFillColour(colour);
}

std::string TextEditor::shownText() const
{
    if (!m_options.isSecure)
        return m_text;
    std::string dots;
    // One dot stands for each code point, not each byte: "né" is three bytes and gives two dots.
    for (size_t i = countCodePoints(m_text); i > 0; --i)
        dots += DOT;
    return dots;
}

void TextEditor::focus()
{
    if (isFocused() || !m_options.isEditable)
        return;
    auto holder = runtime().keyboardFocus();
    // The previous editor must end while it still holds the keyboard; afterwards endEditing()
    // would return early and its Ended event would be lost.
    if (auto* other = dynamic_cast<TextEditor*>(holder.get()))
        other->endEditing();
    // The key callback holds only a weak pointer, so being registered with the runtime does not
    // keep the editor alive.
    std::weak_ptr<TextEditor> weak = std::dynamic_pointer_cast<TextEditor>(shared_from_this());
    runtime().setKeyboardFocus(shared_from_this(), [weak](const TextInputEvent& event) {
        if (auto editor = weak.lock())
            editor->onKey(event);
    });
    refresh();
    tell(EditPhase::Began);
}

bool TextEditor::isFocused() const { return runtime().keyboardFocus().get() == this; }

void TextEditor::endEditing()
{
    if (!isFocused())
        return;
    // The keyboard is released before the listener is told, so a nested endEditing() from that
    // listener stops at the focus check.
    runtime().clearKeyboardFocus();
    refresh();
    tell(EditPhase::Ended);
}

void TextEditor::typeText(const std::string& text)
{
    // Taking focus first puts Began ahead of Editing. The given text then replaces the old text
    // whole, unlike insert, which appends.
    focus();
    if (!m_options.isEditable)
        return;
    m_text = text;
    refresh();
    tell(EditPhase::Editing, text);
}

void TextEditor::insert(const std::string& characters)
{
    m_text += characters;
    refresh();
    tell(EditPhase::Editing, characters);
}

void TextEditor::backspace()
{
    if (m_text.empty())
        return;
    // Steps back over continuation bytes to remove one whole code point. For "a€" the size is 4
    // and cut goes 3, 2, 1, where the euro sign begins, leaving "a". A combined character made of
    // several code points loses only its last one.
    size_t cut = m_text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(m_text[cut]) & 0xC0) == 0x80)
        --cut;
    m_text.erase(cut);
    refresh();
    tell(EditPhase::Editing);
}

void TextEditor::onKey(const TextInputEvent& event)
{
    // A listener may drop the last other reference to the editor during an edit, so this one holds
    // it until the key is handled.
    auto keepAlive = shared_from_this();
    switch (event.kind) {
    case TextInputKind::Text:
        if (!event.text.empty())
            insert(event.text);
        break;
    case TextInputKind::Backspace:
        backspace();
        break;
    case TextInputKind::Submit:
        returnKey();
        break;
    }
}

bool TextEditor::touch(const TouchEvent& event)
{
    bool held = isTracking() || event.phase == TouchPhase::Began;
    if (!follow(event))
        return held;
    // Focus is taken on the lift, not the press, so a finger that slides off the box first does
    // not open the keyboard.
    if (event.phase == TouchPhase::Ended && isOver(event))
        focus();
    return true;
}

void TextEditor::refresh()
{
    m_shown->setText(shownText());
    m_placeholder->setVisible(m_text.empty());
    m_caret->setVisible(isFocused());
    // Layout comes last because it measures the text that was just set.
    layoutText();
}

void TextEditor::tell(EditPhase phase, const std::string& newCharacters)
{
    // The event carries the real text even when dots are drawn.
    if (auto handler = onUserInput)
        handler(TextEditEvent { phase, m_text, newCharacters, shared_from_this() });
}

}
