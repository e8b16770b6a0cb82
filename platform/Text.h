#pragma once
// Text measured from the font file: one or more lines ("\n" breaks, optional wrap width), fitted to its
// place when given one.

#include "platform/DisplayObject.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Fonts;

// Font names the app may use; both map to DejaVu fonts of the build's font folder.
inline constexpr const char* SYSTEM_FONT = "system";
inline constexpr const char* SYSTEM_FONT_BOLD = "system-bold";
inline constexpr const char* APP_FONT = "Copperplate Gothic Bold";

enum class TextAlign { Left, Center, Right };

// How a text keeps inside the place it is given (maxWidth, and maxHeight where it matters).
enum class TextFit {
    None, // as it comes: "\n" breaks lines, wrapWidth wraps
    Wrap, // wrapped to maxWidth; too tall for maxHeight: shrunk to the floor, then cut with "…"
    Shrink, // one line a paragraph, shrunk to the floor, then cut with "…"
    Ellipsis, // cut with "…" at its own size
};

// A fitted text is never drawn smaller than this share of its size.
inline constexpr double SHRINK_FLOOR = 0.6;
inline constexpr const char* ELLIPSIS = "\u2026";

struct TextOptions {
    std::string text {};
    std::string font { SYSTEM_FONT };
    double fontSize { 14 };
    double wrapWidth { 0 }; // 0: no wrapping, only "\n" breaks lines
    TextAlign align { TextAlign::Left };
    Colour colour { BLACK };
    TextFit fit { TextFit::None };
    double maxWidth { 0 }; // 0: no limit (Wrap: the wrap width, else wrapWidth)
    double maxHeight { 0 }; // 0: no limit
};

// fillColour is the text's colour. Width is the widest line (the wrap width when wrapping); height is
// the number of lines times the font's line height. The text is kept as given (findableText); what is
// drawn is lines() at shownFontSize(), with invalid UTF-8 shown as U+FFFD.
class Text : public Primitive {
public:
    static std::shared_ptr<Text> create(std::shared_ptr<Fonts> fonts, const TextOptions& options);
    ObjectKind kind() const override { return ObjectKind::Text; }

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    const std::string& font() const { return m_font; }
    void setFont(const std::string& font, double fontSize);
    double fontSize() const { return m_fontSize; }
    // The size drawn: fontSize() unless shrunk to fit.
    double shownFontSize() const { return m_shownFontSize; }
    double wrapWidth() const { return m_wrapWidth; }
    void setWrapWidth(double wrapWidth);
    TextAlign align() const { return m_align; }
    void setAlign(TextAlign align) { m_align = align; }
    TextFit fit() const { return m_fit; }
    double maxWidth() const { return m_maxWidth; }
    double maxHeight() const { return m_maxHeight; }
    void setFit(TextFit fit, double maxWidth, double maxHeight = 0);
    // True when fitting left out part of the text (its lines end with "…").
    bool isCut() const { return m_cut; }
    const std::vector<std::string>& lines() const { return m_lines; }
    double lineHeight() const { return m_lineHeight; }
    // Width of each line as measured, for alignment.
    const std::vector<double>& lineWidths() const { return m_lineWidths; }
    const std::shared_ptr<Fonts>& fonts() const { return m_fonts; }

    // Size comes from the text; setSize is ignored.
    void setSize(double, double) override { }
    std::string findableText() const override { return m_text; }

protected:
    Text() = default;

private:
    void measure();
    std::vector<std::string> layOut(double size) const;
    bool fits(const std::vector<std::string>& lines, double size) const;
    std::vector<std::string> cut(std::vector<std::string> lines, double size);
    std::string cutLine(const std::string& line, double size, bool always) const;
    double limitWidth() const;

    std::shared_ptr<Fonts> m_fonts {};
    std::string m_text {};
    std::string m_font { SYSTEM_FONT };
    double m_fontSize { 14 };
    double m_wrapWidth { 0 };
    TextAlign m_align { TextAlign::Left };
    TextFit m_fit { TextFit::None };
    double m_maxWidth { 0 };
    double m_maxHeight { 0 };
    double m_shownFontSize { 14 };
    bool m_cut { false };
    std::vector<std::string> m_lines {};
    std::vector<double> m_lineWidths {};
    double m_lineHeight { 0 };
};

}
