#include "platform/Fonts.h"

#include "platform/Text.h"

#include <SDL_ttf.h>

#include <cmath>

namespace platform {

Fonts::Fonts(std::filesystem::path fontFolder, std::shared_ptr<Logger> logger)
    : m_folder(std::move(fontFolder))
    , m_logger(std::move(logger))
{
    m_ttfReady = TTF_Init() == 0;
    if (!m_ttfReady)
        m_logger->warn(std::string("text cannot be measured: ") + TTF_GetError());
}

Fonts::~Fonts()
{
    for (auto& [key, font] : m_open)
        if (font)
            TTF_CloseFont(font);
    if (m_ttfReady)
        TTF_Quit();
}

std::filesystem::path Fonts::fileFor(const std::string& fontName) const
{
    bool bold = fontName == APP_FONT || fontName == SYSTEM_FONT_BOLD;
    return m_folder / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
}

TTF_Font* Fonts::font(const std::string& fontName, double size)
{
    if (!m_ttfReady)
        return nullptr;
    bool known = fontName == APP_FONT || fontName == SYSTEM_FONT_BOLD || fontName == SYSTEM_FONT;
    if (!known && !m_warned[fontName]) {
        m_warned[fontName] = true;
        m_logger->warn("unknown font \"" + fontName + "\"; using the system font");
    }
    int pixels = std::isfinite(size) ? static_cast<int>(std::lround(size)) : 1;
    if (pixels < 1)
        pixels = 1;
    if (pixels > 1000)
        pixels = 1000;
    std::string file = fileFor(fontName).string();
    auto key = std::make_pair(file, pixels);
    auto found = m_open.find(key);
    if (found != m_open.end())
        return found->second;
    TTF_Font* opened = TTF_OpenFont(file.c_str(), pixels);
    if (!opened && !m_warned[file]) {
        m_warned[file] = true;
        m_logger->warn("font file " + file + " cannot be opened: " + TTF_GetError());
    }
    m_open[key] = opened;
    return opened;
}

double Fonts::lineWidth(const std::string& fontName, double size, const std::string& line)
{
    TTF_Font* f = font(fontName, size);
    if (!f)
        return 0.6 * size * static_cast<double>(line.size());
    int w = 0;
    int h = 0;
    if (line.empty() || TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

double Fonts::lineHeight(const std::string& fontName, double size)
{
    TTF_Font* f = font(fontName, size);
    if (!f)
        return 1.2 * size;
    return TTF_FontLineSkip(f);
}

}
