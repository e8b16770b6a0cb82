/*
 * Measures and draws single lines of text that may mix scripts. runsOf cuts a line into runs, each
 * tied to one opened font; lineWidth adds up the widths of those runs and renderLine draws them
 * side by side on a common baseline. Fonts come from open, which caches them by file, pixel size
 * and script and keeps them until the destructor closes them, so the pointers handed out belong to
 * this object. When SDL_ttf did not start or a font's own file does not open, measuring falls back
 * to estimates and drawing gives null.
 */
#include "platform/Fonts.h"

#include "platform/Text.h"
#include "platform/Utf8.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform {

namespace {

// Fallback files with a free licence: Chinese, Japanese and Korean (Debian's fonts-wqy-microhei, or the
// others where they are), Thai (fonts-tlwg-garuda-ttf), Devanagari (fonts-lohit-deva), then symbols and emoji
// as outlines (fonts-symbola). ./dev installs the first of each.
const char* const FALLBACK_FILES[] = { "wqy-microhei.ttc", "NotoSansCJK-Regular.ttc", "DroidSansFallbackFull.ttf",
    "Garuda.ttf", "Lohit-Devanagari.ttf", "Symbola_hint.ttf", "Symbola.ttf" };

// Fallbacks are looked for in the font folder and in its sibling folders (Debian puts each font
// package in a folder of its own under one parent).
std::vector<std::filesystem::path> findFallbacks(const std::filesystem::path& folder)
{
    // The font folder itself comes first, so its copy of a fallback wins over one in a sibling
    // folder. The error_code overloads turn an unreadable parent into an empty listing instead of
    // an exception.
    std::vector<std::filesystem::path> places { folder };
    std::error_code error;
    if (folder.has_parent_path())
        for (const auto& entry : std::filesystem::directory_iterator(folder.parent_path(), error))
            if (entry.is_directory(error) && entry.path() != folder)
                places.push_back(entry.path());
    // Names are the outer loop, so the result follows the order of FALLBACK_FILES whatever folder
    // each file lies in. The break keeps one copy of each name.
    std::vector<std::filesystem::path> found;
    for (const char* name : FALLBACK_FILES)
        for (const auto& place : places)
            if (std::filesystem::is_regular_file(place / name, error)) {
                found.push_back(place / name);
                break;
            }
    return found;
}

bool isArabic(char32_t c)
{
    // The last two ranges are the presentation forms, so text that already holds shaped letters
    // still counts as Arabic.
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF)
        || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool isHebrew(char32_t c) { return (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F); }

// Its vowel signs and conjuncts need the script's shaping.
bool isDevanagari(char32_t c) { return (c >= 0x0900 && c <= 0x097F) || (c >= 0xA8E0 && c <= 0xA8FF); }

// Marks and joiners stay with the character before them, so they are drawn on it.
bool joinsPrevious(char32_t c)
{
    // Combining accents, zero-width characters and direction marks, variation selectors, then
    // Arabic and Hebrew vowel points.
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F)
        || (c >= 0x064B && c <= 0x065F) || (c >= 0x0591 && c <= 0x05C7);
}

// Blanks and punctuation take the direction of the run they are in.
bool isNeutral(char32_t c) { return c < 0x80 && !std::isalnum(static_cast<int>(c)); }

int wholePixels(double size)
{
    // 12.5 becomes 13 and 0.2 becomes 1, as rounding to 0 is lifted by the clamp. A size that is
    // infinite or not a number gives 1, since converting it to an integer has no defined result.
    int pixels = std::isfinite(size) ? static_cast<int>(std::lround(size)) : 1;
    return std::clamp(pixels, 1, 1000);
}

// Blanks and punctuation between a right-to-left run and a left-to-right one go with the latter: shaped at the
// end of the right-to-left run they would be drawn at its far end, away from the word they stand before.
std::string takeTrailingNeutrals(std::string& text, TTF_Font* into)
{
    // Walks back over single bytes. Bytes of a multi-byte character are 0x80 or more and so not
    // neutral, which stops the walk before it could split one. A run ending in " (" gives up both
    // characters when "abc" follows. At least one byte stays, so the old run never becomes empty,
    // and a character `into` cannot draw stays where it is.
    size_t start = text.size();
    while (start > 1 && isNeutral(static_cast<unsigned char>(text[start - 1]))
        && TTF_GlyphIsProvided32(into, static_cast<unsigned char>(text[start - 1])))
        --start;
    std::string moved = text.substr(start);
    text.erase(start);
    return moved;
}

bool isAscii(const std::string& line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}

// m_fallbacks is built from m_folder, not from the moved-from parameter, and relies on m_folder
// being declared first in the class.
Fonts::Fonts(std::filesystem::path fontFolder, std::shared_ptr<Logger> logger)
    : m_folder(std::move(fontFolder))
    , m_fallbacks(findFallbacks(m_folder))
    , m_logger(std::move(logger))
{
    // A failed start is not fatal: font() then returns null, and widths and heights are estimated.
    m_ttfReady = TTF_Init() == 0;
    if (!m_ttfReady)
        m_logger->warn(std::string("text cannot be measured: ") + TTF_GetError());
}

Fonts::~Fonts()
{
    // Fonts must be closed before TTF_Quit. Null entries are files that failed to open.
    for (auto& [key, font] : m_open)
        if (font)
            TTF_CloseFont(font);
    if (m_ttfReady)
        TTF_Quit();
}

void Fonts::warnOnce(const std::string& key, const std::string& message)
{
    // Looking up a new key inserts false, so the first call passes. Font names and file paths
    // share this map.
    if (m_warned[key])
        return;
    m_warned[key] = true;
    m_logger->warn(message);
}

std::filesystem::path Fonts::fileFor(const std::string& fontName) const
{
    bool bold = fontName == APP_FONT || fontName == SYSTEM_FONT_BOLD;
    return m_folder / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
}

std::vector<std::filesystem::path> Fonts::chainFor(const std::string& fontName) const
{
    std::vector<std::filesystem::path> chain;
    // The regular face is added just for names that map to the bold file; for the others it is
    // already the font's own file.
    if (fileFor(fontName) != fileFor(SYSTEM_FONT))
        chain.push_back(fileFor(SYSTEM_FONT));
    chain.insert(chain.end(), m_fallbacks.begin(), m_fallbacks.end());
    return chain;
}

TTF_Font* Fonts::open(const std::filesystem::path& file, int pixels, Script script)
{
    // Script is part of the key because direction and script are set on the TTF_Font itself. The
    // same file at the same size therefore needs a separate object for Hebrew and for Latin text.
    auto key = std::make_tuple(file.string(), pixels, script);
    auto found = m_open.find(key);
    if (found != m_open.end())
        return found->second;
    TTF_Font* opened = TTF_OpenFont(file.c_str(), pixels);
    if (!opened)
        warnOnce(file.string(), "font file " + file.string() + " cannot be opened: " + TTF_GetError());
    if (opened && script != Script::Other) {
        // Devanagari runs left to right but still needs its script tag for shaping. Script::Other
        // keeps the library's defaults.
        TTF_SetFontDirection(opened, script == Script::Devanagari ? TTF_DIRECTION_LTR : TTF_DIRECTION_RTL);
        TTF_SetFontScriptName(opened, script == Script::Arabic ? "Arab" : script == Script::Hebrew ? "Hebr" : "Deva");
    }
    // A null result is stored too, so a file that failed is not tried again at this size and
    // script.
    m_open[key] = opened;
    return opened;
}

TTF_Font* Fonts::font(const std::string& fontName, double size)
{
    if (!m_ttfReady)
        return nullptr;
    bool known = fontName == APP_FONT || fontName == SYSTEM_FONT_BOLD || fontName == SYSTEM_FONT;
    if (!known)
        warnOnce(fontName, "unknown font \"" + fontName + "\"; using the system font");
    return open(fileFor(fontName), wholePixels(size), Script::Other);
}

std::vector<TTF_Font*> Fonts::openChain(const std::string& fontName, int pixels, Script script)
{
    // May hold nulls for files that did not open; pick skips them. The font's own file stays
    // first, so it wins whenever it has the glyph.
    std::vector<TTF_Font*> chain { open(fileFor(fontName), pixels, script) };
    for (const auto& file : chainFor(fontName))
        chain.push_back(open(file, pixels, script));
    return chain;
}

TTF_Font* Fonts::pick(const std::vector<TTF_Font*>& chain, char32_t ch) const
{
    for (TTF_Font* f : chain)
        if (f && TTF_GlyphIsProvided32(f, ch))
            return f;
    return nullptr;
}

std::vector<Fonts::Run> Fonts::runsOf(const std::string& fontName, double size, const std::string& line)
{
    // Without the font's own file there are no runs, even if a fallback could draw the text.
    TTF_Font* primary = font(fontName, size);
    if (!primary || line.empty())
        return {};
    std::string text = sanitiseUtf8(line);
    // Plain ASCII skips the search through the chain and goes to the font's own file as one run.
    if (isAscii(text))
        return { { primary, text } };
    int pixels = wholePixels(size);
    std::vector<Run> runs;
    Script script = Script::Other;
    auto isRightToLeft = [](Script of) { return of == Script::Arabic || of == Script::Hebrew; };
    for (const CodePoint& point : decodeUtf8(text)) {
        char32_t ch = point.value;
        std::string bytes = text.substr(point.offset, point.length);
        // A mark goes into the current run without a glyph check, because in a run of its own it
        // could not be placed on its base character. At the start of a line it is treated like any
        // other character.
        if (!runs.empty() && joinsPrevious(ch)) {
            runs.back().text += bytes;
            continue;
        }
        // A neutral character keeps the script of the character before it, so a blank between two
        // Hebrew words is looked up in the Hebrew chain. ASCII digits are not neutral and switch
        // to Script::Other.
        if (!isNeutral(ch))
            script = isArabic(ch) ? Script::Arabic
                : isHebrew(ch)     ? Script::Hebrew
                : isDevanagari(ch) ? Script::Devanagari
                                   : Script::Other;
        std::vector<TTF_Font*> chain = openChain(fontName, pixels, script);
        TTF_Font* chosen = pick(chain, ch);
        if (!chosen) // no font has it: left out rather than drawn as a box
            continue;
        // Comparing fonts also catches a change of script, since open gives each script its own
        // object. "abc" and a blank followed by a Hebrew word make two runs, the blank staying
        // with "abc".
        if (runs.empty() || runs.back().font != chosen) {
            std::string carried = !runs.empty() && isRightToLeft(runs.back().script) && !isRightToLeft(script)
                ? takeTrailingNeutrals(runs.back().text, chosen)
                : std::string();
            runs.push_back({ chosen, std::move(carried), script });
        }
        runs.back().text += bytes;
    }
    return runs;
}

double Fonts::lineWidth(const std::string& fontName, double size, const std::string& line)
{
    // Ten characters at size 20 are estimated as 120.
    if (!font(fontName, size))
        return 0.6 * size * static_cast<double>(decodeUtf8(line).size());
    double width = 0;
    for (const Run& run : runsOf(fontName, size, line)) {
        int w = 0;
        int h = 0;
        // A run that cannot be measured adds nothing to the width.
        if (TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) == 0)
            width += w;
    }
    return width;
}

double Fonts::lineHeight(const std::string& fontName, double size)
{
    // The height depends on the font's own file alone, so it stays the same when a line uses
    // fallbacks. Without that file, size 20 gives 24.
    TTF_Font* f = font(fontName, size);
    if (!f)
        return 1.2 * size;
    return TTF_FontLineSkip(f);
}

SDL_Surface* Fonts::renderLine(const std::string& fontName, double size, const std::string& line)
{
    std::vector<Run> runs = runsOf(fontName, size, line);
    if (runs.empty())
        return nullptr;
    // Drawing comes first because the width, the common ascent and the height must be known before
    // the final surface can be created.
    std::vector<SDL_Surface*> drawn;
    int width = 0;
    int ascent = 0;
    for (const Run& run : runs) {
        drawn.push_back(TTF_RenderUTF8_Blended(run.font, run.text.c_str(), { 255, 255, 255, 255 }));
        if (drawn.back())
            width += drawn.back()->w;
        ascent = std::max(ascent, TTF_FontAscent(run.font));
    }
    int height = 0;
    // Each run is lowered until its baseline meets that of the run with the largest ascent. With
    // ascents 22 and 18 the second starts at y = 4, and if its surface is 24 high it needs a
    // height of 28.
    for (size_t i = 0; i < runs.size(); ++i)
        if (drawn[i])
            height = std::max(height, ascent - TTF_FontAscent(runs[i].font) + drawn[i]->h);
    SDL_Surface* composed = width > 0 && height > 0
        ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)
        : nullptr;
    int x = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (!drawn[i])
            continue;
        if (composed) {
            // Copies colour and alpha unchanged. Blending onto the transparent surface would
            // multiply the white by its alpha and darken the soft edges.
            SDL_SetSurfaceBlendMode(drawn[i], SDL_BLENDMODE_NONE);
            SDL_Rect at { x, ascent - TTF_FontAscent(runs[i].font), drawn[i]->w, drawn[i]->h };
            SDL_BlitSurface(drawn[i], nullptr, composed, &at);
        }
        x += drawn[i]->w;
        // The pieces are freed here even when no final surface could be made.
        SDL_FreeSurface(drawn[i]);
    }
    return composed;
}

std::filesystem::path Fonts::fileDrawing(const std::string& fontName, double size, char32_t ch)
{
    if (!font(fontName, size))
        return {};
    std::vector<std::filesystem::path> files { fileFor(fontName) };
    for (const auto& file : chainFor(fontName))
        files.push_back(file);
    // Same file order as openChain. Script::Other is enough, as shaping settings do not change
    // which glyphs a file has.
    for (const auto& file : files)
        if (TTF_Font* f = open(file, wholePixels(size), Script::Other); f && TTF_GlyphIsProvided32(f, ch))
            return file;
    return {};
}

}
