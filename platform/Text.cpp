#include "platform/Text.h"

#include "platform/Fonts.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::shared_ptr<Text> Text::create(std::shared_ptr<Fonts> fonts, const TextOptions& options)
{
    struct Made : Text { };
    auto text = std::make_shared<Made>();
    text->m_fonts = std::move(fonts);
    text->m_text = options.text;
    text->m_font = options.font;
    text->m_fontSize = std::isfinite(options.fontSize) && options.fontSize > 0 ? options.fontSize : 14;
    text->m_wrapWidth = std::isfinite(options.wrapWidth) && options.wrapWidth > 0 ? options.wrapWidth : 0;
    text->m_align = options.align;
    text->setFillColour(options.colour);
    text->measure();
    return text;
}

void Text::setText(const std::string& text)
{
    m_text = text;
    measure();
}

void Text::setFont(const std::string& font, double fontSize)
{
    m_font = font;
    if (std::isfinite(fontSize) && fontSize > 0)
        m_fontSize = fontSize;
    measure();
}

void Text::setWrapWidth(double wrapWidth)
{
    m_wrapWidth = std::isfinite(wrapWidth) && wrapWidth > 0 ? wrapWidth : 0;
    measure();
}

static std::vector<std::string> splitOn(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

static size_t utf8Length(unsigned char lead)
{
    return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
}

void Text::measure()
{
    m_lines.clear();
    m_lineWidths.clear();
    if (!m_fonts) {
        DisplayObject::setSize(0, 0);
        return;
    }
    auto widthOf = [&](const std::string& s) { return m_fonts->lineWidth(m_font, m_fontSize, s); };
    for (std::string paragraph : splitOn(m_text, '\n')) {
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        if (m_wrapWidth <= 0 || widthOf(paragraph) <= m_wrapWidth) {
            m_lines.push_back(paragraph);
            continue;
        }
        std::string line;
        for (const std::string& word : splitOn(paragraph, ' ')) {
            std::string candidate = line.empty() ? word : line + " " + word;
            if (widthOf(candidate) <= m_wrapWidth) {
                line = candidate;
                continue;
            }
            if (!line.empty())
                m_lines.push_back(line);
            line.clear();
            // A word wider than the box is broken between characters.
            for (size_t i = 0; i < word.size();) {
                size_t n = std::min(utf8Length(static_cast<unsigned char>(word[i])), word.size() - i);
                std::string next = line + word.substr(i, n);
                if (!line.empty() && widthOf(next) > m_wrapWidth) {
                    m_lines.push_back(line);
                    line = word.substr(i, n);
                } else {
                    line = next;
                }
                i += n;
            }
        }
        m_lines.push_back(line);
    }
    double widest = 0;
    for (const auto& line : m_lines) {
        m_lineWidths.push_back(widthOf(line));
        widest = std::max(widest, m_lineWidths.back());
    }
    m_lineHeight = m_fonts->lineHeight(m_font, m_fontSize);
    double width = m_wrapWidth > 0 ? m_wrapWidth : widest;
    DisplayObject::setSize(width, m_lineHeight * static_cast<double>(m_lines.size()));
}

}
