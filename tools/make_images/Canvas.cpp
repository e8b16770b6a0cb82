/*
 * Draws shapes, text and other canvases into a 32-bit RGBA surface in memory and saves it as PNG
 * or JPEG. Shapes work out how much of each pixel they cover and pass that to blend(), which mixes
 * the colour over what is there and stores it with setPixel(). Since blend() drops pixels outside
 * the canvas, shapes may hang over its edges. Fonts are opened on first use and shared by all
 * canvases until closeCanvasFonts() is called.
 */
#include "Canvas.h"

#include "BuildSettings.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Owns the open fonts, keyed by size and weight. It has no destructor that closes them, so
// closeAll() must be called for that.
struct FontCache {
    void closeAll()
    {
        for (auto& entry : fonts)
            if (entry.second)
                TTF_CloseFont(entry.second);
        fonts.clear();
    }
    TTF_Font* get(int size, bool bold)
    {
        auto key = std::make_pair(size, bold);
        auto found = fonts.find(key);
        if (found != fonts.end())
            return found->second;
        TTF_Font* font = TTF_OpenFont(fontPath(bold).c_str(), size);
        if (!font)
            std::fprintf(stderr, "make_images: cannot open font %s: %s\n", fontPath(bold).c_str(), TTF_GetError());
        // A failed open is stored as null too, so the message is not repeated for every text drawn
        // in that font.
        fonts[key] = font;
        return font;
    }
    std::map<std::pair<int, bool>, TTF_Font*> fonts;
};

FontCache& fontCache()
{
    static FontCache cache;
    return cache;
}

void ensureTTF()
{
    if (!TTF_WasInit())
        TTF_Init();
}

}

// Has to run before TTF_Quit, as fonts must be closed while SDL_ttf is still up. Text drawn
// between the two opens its font again.
void closeCanvasFonts()
{
    fontCache().closeAll();
}

std::string fontPath(bool bold)
{
    return std::string(buildsettings::FONT_DIR) + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

Canvas::Canvas(int width, int height, Colour background)
    : m_width(width)
    , m_height(height)
{
    // RGBA32 puts the bytes in the order r, g, b, a on any machine, which setPixel() and pixel()
    // rely on.
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(m_surface, nullptr, SDL_MapRGBA(m_surface->format, background.r, background.g, background.b, background.a));
}

Canvas::~Canvas()
{
    SDL_FreeSurface(m_surface);
}

void Canvas::setPixel(int x, int y, Colour c)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    // Rows are pitch bytes apart, which may be more than width * 4.
    auto* row = static_cast<uint8_t*>(m_surface->pixels) + y * m_surface->pitch;
    uint8_t* p = row + x * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

Colour Canvas::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {};
    auto* row = static_cast<const uint8_t*>(m_surface->pixels) + y * m_surface->pitch;
    const uint8_t* p = row + x * 4;
    return { p[0], p[1], p[2], p[3] };
}

void Canvas::blend(int x, int y, Colour c, double coverage)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0)
        return;
    // Source-over mixing with colours not premultiplied by alpha. White at coverage 0.5 over
    // opaque black: a = 0.5, outA = 1, each channel 127.5, stored as 128. Over a fully transparent
    // pixel outA is 0.5, and dividing by it keeps the white at 255 with alpha 128.
    double a = std::clamp(coverage, 0.0, 1.0) * c.a / 255.0;
    Colour d = pixel(x, y);
    double da = d.a / 255.0;
    double outA = a + da * (1 - a);
    if (outA <= 0)
        return;
    auto mix = [&](uint8_t s, uint8_t t) {
        return static_cast<uint8_t>(std::lround((s * a + t * da * (1 - a)) / outA));
    };
    setPixel(x, y, { mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<uint8_t>(std::lround(outA * 255)) });
}

void Canvas::fillRect(int x, int y, int w, int h, Colour c)
{
    for (int j = std::max(0, y); j < std::min(m_height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(m_width, x + w); ++i)
            blend(i, j, c, 1.0);
}

void Canvas::strokeRect(int x, int y, int w, int h, int t, Colour c)
{
    fillRect(x, y, w, t, c);
    fillRect(x, y + h - t, w, t, c);
    // The sides leave out the corners already covered by the top and bottom bars; blending a
    // translucent colour there twice would make them darker or denser.
    fillRect(x, y + t, t, h - 2 * t, c);
    fillRect(x + w - t, y + t, t, h - 2 * t, c);
}

// Coverage of a pixel by a shape is sampled on a 4x4 grid, which is plenty for icons and cards.
void Canvas::fillRoundedRect(int x, int y, int w, int h, int radius, Colour c)
{
    // Keeps the corner centres from crossing, as std::clamp below needs its lower bound no higher
    // than its upper. A 10 by 6 box asked for radius 8 gets 3.
    radius = std::min(radius, std::min(w, h) / 2);
    for (int j = std::max(0, y); j < std::min(m_height, y + h); ++j) {
        for (int i = std::max(0, x); i < std::min(m_width, x + w); ++i) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    double px = i + (sx + 0.5) / 4, py = j + (sy + 0.5) / 4;
                    // The nearest point of the inner box that is left after taking radius off each
                    // side. A sample belongs to the shape when it lies within radius of that
                    // point, which rounds the corners and keeps the edges straight.
                    double cx = std::clamp(px, double(x + radius), double(x + w - radius));
                    double cy = std::clamp(py, double(y + radius), double(y + h - radius));
                    double dx = px - cx, dy = py - cy;
                    if (dx * dx + dy * dy <= double(radius) * radius)
                        ++hits;
                }
            }
            blend(i, j, c, hits / 16.0);
        }
    }
}

void Canvas::fillEllipse(double cx, double cy, double rx, double ry, Colour c)
{
    if (rx <= 0 || ry <= 0)
        return;
    for (int j = std::max(0, int(cy - ry) - 1); j <= std::min(m_height - 1, int(cy + ry) + 1); ++j) {
        for (int i = std::max(0, int(cx - rx) - 1); i <= std::min(m_width - 1, int(cx + rx) + 1); ++i) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Offsets are divided by the radii, so the ellipse becomes a unit circle and
                    // one test serves both axes.
                    double dx = (i + (sx + 0.5) / 4 - cx) / rx, dy = (j + (sy + 0.5) / 4 - cy) / ry;
                    if (dx * dx + dy * dy <= 1)
                        ++hits;
                }
            blend(i, j, c, hits / 16.0);
        }
    }
}

void Canvas::fillCircle(double cx, double cy, double radius, Colour c)
{
    fillEllipse(cx, cy, radius, radius, c);
}

void Canvas::fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3, Colour c)
{
    auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        // Twice the signed area of the triangle a, b, p; its sign tells on which side of the line
        // from a to b the point lies.
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    int minX = std::max(0, int(std::floor(std::min({ x1, x2, x3 }))));
    int maxX = std::min(m_width - 1, int(std::ceil(std::max({ x1, x2, x3 }))));
    int minY = std::max(0, int(std::floor(std::min({ y1, y2, y3 }))));
    int maxY = std::min(m_height - 1, int(std::ceil(std::max({ y1, y2, y3 }))));
    double area = edge(x1, y1, x2, y2, x3, y3);
    // The corners lie on one line: nothing to fill, and the divisions by area below would fail.
    if (area == 0)
        return;
    for (int j = minY; j <= maxY; ++j)
        for (int i = minX; i <= maxX; ++i) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    double px = i + (sx + 0.5) / 4, py = j + (sy + 0.5) / 4;
                    // Dividing by the whole area cancels its sign, so the corners may be given
                    // clockwise or anticlockwise.
                    double a = edge(x2, y2, x3, y3, px, py) / area;
                    double b = edge(x3, y3, x1, y1, px, py) / area;
                    double g = edge(x1, y1, x2, y2, px, py) / area;
                    if (a >= 0 && b >= 0 && g >= 0)
                        ++hits;
                }
            blend(i, j, c, hits / 16.0);
        }
}

void Canvas::line(double x1, double y1, double x2, double y2, double thickness, Colour c)
{
    double dx = x2 - x1, dy = y2 - y1;
    double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) {
        fillCircle(x1, y1, thickness / 2, c);
        return;
    }
    // Half the thickness, at right angles to the line. From (0, 0) to (10, 0) with thickness 4
    // this gives (0, 2), so the band runs from y = -2 to 2, with square ends.
    double nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
    fillTriangle(x1 + nx, y1 + ny, x2 + nx, y2 + ny, x2 - nx, y2 - ny, c);
    fillTriangle(x1 + nx, y1 + ny, x2 - nx, y2 - ny, x1 - nx, y1 - ny, c);
}

void Canvas::verticalGradient(int x, int y, int w, int h, Colour top, Colour bottom)
{
    for (int j = 0; j < h; ++j) {
        // Dividing by h - 1 makes the last row exactly the bottom colour: h = 3 gives 0, 0.5 and
        // 1. A single row takes the top colour.
        double t = h > 1 ? double(j) / (h - 1) : 0;
        auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
        fillRect(x, y + j, w, 1, { mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), mix(top.a, bottom.a) });
    }
}

int Canvas::textWidth(const std::string& text, int size, bool bold) const
{
    ensureTTF();
    TTF_Font* font = fontCache().get(size, bold);
    int w = 0, h = 0;
    if (font)
        TTF_SizeUTF8(font, text.c_str(), &w, &h);
    // Stays 0 when the font could not be opened.
    return w;
}

void Canvas::text(const std::string& text, int x, int y, int size, Colour c, bool bold, bool centred)
{
    ensureTTF();
    TTF_Font* font = fontCache().get(size, bold);
    if (!font || text.empty())
        return;
    // Rendered opaque, so the surface's alpha is purely glyph coverage; the caller's alpha comes
    // in once, at the blend below.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color { c.r, c.g, c.b, 255 });
    if (!rendered)
        return;
    // The byte indexing below needs r, g, b, a order, which the rendered surface need not have.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!converted)
        return;
    int left = centred ? x - converted->w / 2 : x;
    int top = centred ? y - converted->h / 2 : y;
    for (int j = 0; j < converted->h; ++j) {
        auto* row = static_cast<uint8_t*>(converted->pixels) + j * converted->pitch;
        for (int i = 0; i < converted->w; ++i) {
            uint8_t* p = row + i * 4;
            blend(left + i, top + j, { p[0], p[1], p[2], c.a }, p[3] / 255.0);
        }
    }
    SDL_FreeSurface(converted);
}

void Canvas::paste(const Canvas& other, int x, int y)
{
    for (int j = 0; j < other.height(); ++j)
        for (int i = 0; i < other.width(); ++i) {
            Colour p = other.pixel(i, j);
            // The source alpha goes in as coverage with the colour set opaque, so it counts once
            // and not twice.
            blend(x + i, y + j, { p.r, p.g, p.b, 255 }, p.a / 255.0);
        }
}

bool Canvas::savePNG(const std::string& path) const
{
    if (IMG_SavePNG(m_surface, path.c_str()) != 0) {
        std::fprintf(stderr, "make_images: cannot write %s: %s\n", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

bool Canvas::saveJPG(const std::string& path) const
{
    // JPEG stores no alpha, so transparency on the canvas is lost here; savePNG() keeps it.
    if (IMG_SaveJPG(m_surface, path.c_str(), 92) != 0) {
        std::fprintf(stderr, "make_images: cannot write %s: %s\n", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}
