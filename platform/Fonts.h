#pragma once
// Fonts of one runtime, opened through SDL_ttf from the font folder: the same metrics offscreen and in the window.

#include "platform/Logger.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace platform {

class Fonts {
public:
    Fonts(std::filesystem::path fontFolder, std::shared_ptr<Logger> logger);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // "Copperplate Gothic Bold" and SYSTEM_FONT_BOLD: DejaVu Sans Bold; SYSTEM_FONT and unknown names
    // (logged once): DejaVu Sans.
    std::filesystem::path fileFor(const std::string& fontName) const;
    // The opened font at a whole pixel size (at least 1), or null when the file cannot be opened.
    TTF_Font* font(const std::string& fontName, double size);
    // Width of one line; estimated (0.6 em a character) when the font is missing.
    double lineWidth(const std::string& fontName, double size, const std::string& line);
    double lineHeight(const std::string& fontName, double size);

private:
    std::filesystem::path m_folder;
    std::shared_ptr<Logger> m_logger;
    std::map<std::pair<std::string, int>, TTF_Font*> m_open;
    std::map<std::string, bool> m_warned;
    bool m_ttfReady { false };
};

}
