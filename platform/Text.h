#pragma once
// Text measured from the font file: one or more lines ("\n" breaks, optional wrap width).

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

struct TextOptions {
    std::string text {};
    std::string font { SYSTEM_FONT };
    double fontSize { 14 };
    double wrapWidth { 0 }; // 0: no wrapping, only "\n" breaks lines
    TextAlign align { TextAlign::Left };
    Colour colour { BLACK };
};

// fillColour is the text's colour. Width is the widest line (the wrap width when wrapping); height is
// the number of lines times the font's line height.
class Text : public Primitive {
public:
    static std::shared_ptr<Text> create(std::shared_ptr<Fonts> fonts, const TextOptions& options);
    ObjectKind kind() const override { return ObjectKind::Text; }

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    const std::string& font() const { return m_font; }
    void setFont(const std::string& font, double fontSize);
    double fontSize() const { return m_fontSize; }
    double wrapWidth() const { return m_wrapWidth; }
    void setWrapWidth(double wrapWidth);
    TextAlign align() const { return m_align; }
    void setAlign(TextAlign align) { m_align = align; }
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

    std::shared_ptr<Fonts> m_fonts {};
    std::string m_text {};
    std::string m_font { SYSTEM_FONT };
    double m_fontSize { 14 };
    double m_wrapWidth { 0 };
    TextAlign m_align { TextAlign::Left };
    std::vector<std::string> m_lines {};
    std::vector<double> m_lineWidths {};
    double m_lineHeight { 0 };
};

}
