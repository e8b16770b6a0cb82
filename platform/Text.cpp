/*
 * Turns a string into the lines a text object shows and derives the object's size from them.
 * Creation and the setters store their values and end in measure(), which lays the text out, tries
 * smaller sizes when the fit asks for it, cuts what is still too large and stores lines, widths
 * and line height together. Each run starts again from m_text and m_fontSize, so an earlier cut or
 * shrink leaves no trace once there is room.
 */
#include "platform/Text.h"

#include "platform/Fonts.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Zero, negative, infinite and NaN values give the fallback. For widths and heights that is 0,
// which the rest of the code reads as "no limit".
double positiveOr(double value, double otherwise) { return std::isfinite(value) && value > 0 ? value : otherwise; }

std::vector<std::string> splitOn(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        // Empty parts are kept: "a  b" split on a space gives "a", "" and "b". An empty string
        // gives one empty part, so an empty text still has one line and a height.
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

std::vector<std::string> paragraphsOf(const std::string& text)
{
    std::vector<std::string> paragraphs = splitOn(sanitiseUtf8(text), '\n');
    for (std::string& paragraph : paragraphs) {
        // Removes the first half of a "\r\n" line end; without this it would become a trailing
        // space below.
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        // The fonts draw these as boxes; a chat message may hold them.
        std::replace(paragraph.begin(), paragraph.end(), '\t', ' ');
        std::replace(paragraph.begin(), paragraph.end(), '\r', ' ');
    }
    return paragraphs;
}

// The sizes a fitted text tries, largest first: its own, then each whole pixel down to the floor.
std::vector<double> sizesToTry(double size)
{
    // The text's own size always comes first, whatever the floor: 20 goes on to 19, 18 and so on,
    // while 1 tries only itself.
    std::vector<double> sizes { size };
    double floor = std::ceil(size * SHRINK_FLOOR);
    for (double s = std::round(size) - 1; s >= floor && s >= 1; --s)
        if (s < size)
            sizes.push_back(s);
    return sizes;
}

}

std::shared_ptr<Text> Text::create(std::shared_ptr<Fonts> fonts, const TextOptions& options)
{
    struct Made : Text { };
    auto text = std::make_shared<Made>();
    text->m_fonts = std::move(fonts);
    text->m_text = options.text;
    text->m_font = options.font;
    text->m_fontSize = positiveOr(options.fontSize, 14);
    text->m_wrapWidth = positiveOr(options.wrapWidth, 0);
    text->m_align = options.align;
    text->m_fit = options.fit;
    text->m_maxWidth = positiveOr(options.maxWidth, 0);
    text->m_maxHeight = positiveOr(options.maxHeight, 0);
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
    // An unusable size keeps the current one instead of falling back to 14 as create() does.
    m_fontSize = positiveOr(fontSize, m_fontSize);
    measure();
}

void Text::setWrapWidth(double wrapWidth)
{
    m_wrapWidth = positiveOr(wrapWidth, 0);
    measure();
}

void Text::setFit(TextFit fit, double maxWidth, double maxHeight)
{
    m_fit = fit;
    m_maxWidth = positiveOr(maxWidth, 0);
    m_maxHeight = positiveOr(maxHeight, 0);
    measure();
}

double Text::limitWidth() const
{
    if (m_fit == TextFit::None)
        return m_wrapWidth;
    return m_maxWidth > 0 ? m_maxWidth : m_wrapWidth;
}

std::vector<std::string> Text::layOut(double size) const
{
    std::vector<std::string> paragraphs = paragraphsOf(m_text);
    // Only Wrap and None break lines. The other fits keep each paragraph on one line, and their
    // width limit works through shrinking or cutting.
    double wrapAt = m_fit == TextFit::Wrap || m_fit == TextFit::None ? limitWidth() : 0;
    if (wrapAt <= 0)
        return paragraphs;
    auto widthOf = [&](const std::string& s) { return m_fonts->lineWidth(m_font, size, s); };
    std::vector<std::string> lines;
    for (const std::string& paragraph : paragraphs) {
        if (widthOf(paragraph) <= wrapAt) {
            lines.push_back(paragraph);
            continue;
        }
        std::string line;
        for (const std::string& word : splitOn(paragraph, ' ')) {
            std::string candidate = line.empty() ? word : line + " " + word;
            if (widthOf(candidate) <= wrapAt) {
                line = candidate;
                continue;
            }
            // Closes the current line before the long word starts. With room for five equally wide
            // characters, "ab cdefgh" becomes "ab", "cdefg" and "h", and the next word may still
            // join the "h".
            if (!line.empty())
                lines.push_back(line);
            line.clear();
            // A word wider than the box is broken between characters.
            for (const CodePoint& point : decodeUtf8(word)) {
                std::string character = word.substr(point.offset, point.length);
                // The test for an empty line puts at least one character on each line, so a box
                // narrower than a character gives lines that are too wide but never blank ones
                // here.
                if (!line.empty() && widthOf(line + character) > wrapAt) {
                    lines.push_back(line);
                    line = character;
                } else {
                    line += character;
                }
            }
        }
        lines.push_back(line);
    }
    return lines;
}

bool Text::fits(const std::vector<std::string>& lines, double size) const
{
    // The tolerance of 0.5 keeps tiny measuring differences from shrinking a text: a line of 100.4
    // fits a limit of 100. cutLine() and cut() allow the same, so a text accepted here would not
    // be cut there.
    double width = limitWidth();
    if (width > 0)
        for (const std::string& line : lines)
            if (m_fonts->lineWidth(m_font, size, line) > width + 0.5)
                return false;
    return m_maxHeight <= 0 || m_fonts->lineHeight(m_font, size) * static_cast<double>(lines.size()) <= m_maxHeight + 0.5;
}

// The longest start of `line` that fits the width with "…" after it; the line itself when it fits and
// `always` is false.
std::string Text::cutLine(const std::string& line, double size, bool always) const
{
    double width = limitWidth();
    auto widthOf = [&](const std::string& s) { return m_fonts->lineWidth(m_font, size, s); };
    if (!always && (width <= 0 || widthOf(line) <= width + 0.5))
        return line;
    std::vector<CodePoint> points = decodeUtf8(line);
    auto withEllipsis = [&](size_t count) {
        // Counts characters but cuts at byte offsets, so a character of several bytes is never
        // split. Spaces before the "…" are dropped: "hello " gives "hello…".
        std::string start = count == 0 ? std::string() : line.substr(0, points[count - 1].offset + points[count - 1].length);
        while (!start.empty() && start.back() == ' ')
            start.pop_back();
        return start + ELLIPSIS;
    };
    // Binary search for the largest count that fits, relying on the width growing with the count.
    // Rounding the middle up is needed: with low 4 and high 5, rounding down would try 4 for ever.
    // If nothing fits, low stays 0 and "…" stands alone.
    size_t low = 0;
    size_t high = points.size();
    while (low < high) {
        size_t middle = (low + high + 1) / 2;
        if (width <= 0 || widthOf(withEllipsis(middle)) <= width + 0.5)
            low = middle;
        else
            high = middle - 1;
    }
    return withEllipsis(low);
}

std::vector<std::string> Text::cut(std::vector<std::string> lines, double size)
{
    size_t keep = lines.size();
    if (m_maxHeight > 0) {
        double lineHeight = m_fonts->lineHeight(m_font, size);
        keep = std::max<size_t>(1, static_cast<size_t>(std::floor((m_maxHeight + 0.5) / lineHeight)));
    }
    bool dropped = keep < lines.size();
    lines.resize(std::min(keep, lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        // When lines were dropped, the last one kept gets "…" even if it fits, to show that text
        // is missing after it.
        std::string shown = cutLine(lines[i], size, dropped && i + 1 == lines.size());
        m_cut = m_cut || shown != lines[i];
        lines[i] = shown;
    }
    return lines;
}

void Text::measure()
{
    m_lines.clear();
    m_lineWidths.clear();
    // cut() only ever sets this flag, so it must be cleared before each layout.
    m_cut = false;
    m_shownFontSize = m_fontSize;
    if (!m_fonts) {
        DisplayObject::setSize(0, 0);
        return;
    }
    if (m_fit == TextFit::None || m_fit == TextFit::Ellipsis) {
        m_lines = layOut(m_fontSize);
        if (m_fit == TextFit::Ellipsis)
            m_lines = cut(m_lines, m_fontSize);
    } else {
        bool fitted = false;
        for (double size : sizesToTry(m_fontSize)) {
            m_shownFontSize = size;
            m_lines = layOut(size);
            if ((fitted = fits(m_lines, size)))
                break;
        }
        // When no size fitted, m_lines and m_shownFontSize still hold the smallest one tried, and
        // the cut starts from that.
        if (!fitted)
            m_lines = cut(m_lines, m_shownFontSize);
    }
    double widest = 0;
    for (const auto& line : m_lines) {
        // Measured after shrinking and cutting, so each width belongs to the line at the same
        // index as it is shown.
        m_lineWidths.push_back(m_fonts->lineWidth(m_font, m_shownFontSize, line));
        widest = std::max(widest, m_lineWidths.back());
    }
    m_lineHeight = m_fonts->lineHeight(m_font, m_shownFontSize);
    // A wrapped text takes the whole limit as its width: with a limit of 100 and a widest line of
    // 60 it is 100 wide. Other texts are as wide as their widest line.
    bool wrapping = (m_fit == TextFit::None || m_fit == TextFit::Wrap) && limitWidth() > 0;
    double width = wrapping ? limitWidth() : widest;
    DisplayObject::setSize(width, m_lineHeight * static_cast<double>(m_lines.size()));
}

}
