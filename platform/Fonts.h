#pragma once
// Fonts of one runtime, opened through SDL_ttf from the font folder: the same metrics offscreen and in the window.
// A named font is a chain: its own file first, then fallback files for the scripts it lacks (CJK, kana,
// Hangul, symbols and emoji as outlines), chosen glyph by glyph; a character no font has is left out.
// Arabic and Hebrew runs are shaped right to left.

#include "platform/Logger.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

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
    // The files tried after a font's own, in order: DejaVu Sans for the bold face, then every fallback
    // found beside the font folder.
    std::vector<std::filesystem::path> chainFor(const std::string& fontName) const;
    // The opened font at a whole pixel size (at least 1), or null when the file cannot be opened.
    TTF_Font* font(const std::string& fontName, double size);
    // Width of one line with the fallbacks; estimated (0.6 em a character) when the font is missing.
    double lineWidth(const std::string& fontName, double size, const std::string& line);
    double lineHeight(const std::string& fontName, double size);
    // One line drawn in white on transparent, each run in the font that has its glyphs; the caller frees
    // it. Null for an empty line or when no font opens.
    SDL_Surface* renderLine(const std::string& fontName, double size, const std::string& line);
    // The file that draws `ch` in that font (empty when none has it), so a test can see the chain work.
    std::filesystem::path fileDrawing(const std::string& fontName, double size, char32_t ch);

private:
    enum class Script { Other, Arabic, Hebrew, Devanagari };
    struct Run {
        TTF_Font* font { nullptr };
        std::string text {};
        Script script { Script::Other };
    };

    std::vector<Run> runsOf(const std::string& fontName, double size, const std::string& line);
    TTF_Font* open(const std::filesystem::path& file, int pixels, Script script);
    TTF_Font* pick(const std::vector<TTF_Font*>& chain, char32_t ch) const;
    std::vector<TTF_Font*> openChain(const std::string& fontName, int pixels, Script script);
    void warnOnce(const std::string& key, const std::string& message);

    std::filesystem::path m_folder;
    std::vector<std::filesystem::path> m_fallbacks;
    std::shared_ptr<Logger> m_logger;
    std::map<std::tuple<std::string, int, Script>, TTF_Font*> m_open;
    std::map<std::string, bool> m_warned;
    bool m_ttfReady { false };
};

}
