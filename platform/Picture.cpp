/*
 * Draws a tree of display objects through SDL, on a given renderer or into an in-memory picture
 * that can be read by pixel and saved. A draw walks the tree depth first, handing the combined
 * transform and alpha down, and shapes, images and text lines all end as SDL_RenderGeometry calls.
 * Textures are cached in the Impl, pictures for its lifetime and text lines until they go unused.
 * They belong to the renderer, so a TreeRenderer must be destroyed before its SDL_Renderer.
 */
#include "platform/Picture.h"

#include "platform/Fonts.h"
#include "platform/Image.h"
#include "platform/Runtime.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <map>
#include <vector>

namespace platform {

namespace {

constexpr double PI = 3.14159265358979323846;

SDL_Color shade(Colour c, double alpha)
{
    // Clamped first so that the byte cannot overflow: 0.5 on a colour whose own alpha is 255 gives
    // 127.5, stored as 128.
    double a = std::clamp(alpha, 0.0, 1.0) * c.a;
    return { c.r, c.g, c.b, static_cast<uint8_t>(std::lround(a)) };
}

std::vector<Point> roundedOutline(const Bounds& box, double radius)
{
    // Arcs wider than half the shorter side would cross, so a radius of 15 on a 40 by 20 box is
    // cut to 10.
    double r = std::min({ radius, box.width() / 2, box.height() / 2 });
    if (r <= 0)
        return { { box.left, box.top }, { box.right, box.top }, { box.right, box.bottom }, { box.left, box.bottom } };
    std::vector<Point> points;
    const int steps = 8;
    Point centres[4] = { { box.right - r, box.top + r }, { box.right - r, box.bottom - r },
        { box.left + r, box.bottom - r }, { box.left + r, box.top + r } };
    for (int corner = 0; corner < 4; ++corner) {
        // y grows downward, so -90 degrees points up and the arcs run clockwise from the top right
        // corner, nine points each. `centres` must keep the same order, or the outline would cross
        // itself.
        double start = -PI / 2 + corner * PI / 2;
        for (int i = 0; i <= steps; ++i) {
            double angle = start + (PI / 2) * i / steps;
            points.push_back({ centres[corner].x + r * std::cos(angle), centres[corner].y + r * std::sin(angle) });
        }
    }
    return points;
}

std::vector<Point> ellipseOutline(const Bounds& box)
{
    std::vector<Point> points;
    const int steps = 64;
    for (int i = 0; i < steps; ++i) {
        double angle = 2 * PI * i / steps;
        points.push_back({ box.centerX() + box.width() / 2 * std::cos(angle),
            box.centerY() + box.height() / 2 * std::sin(angle) });
    }
    return points;
}

// Outline shrunk toward its centre by `inset`, for the inner edge of a stroke.
std::vector<Point> insetOutline(const std::vector<Point>& outline, const Bounds& box, double inset)
{
    std::vector<Point> inner;
    // Each axis is scaled about the box's centre: on a width of 100 an inset of 5 gives 0.9, and
    // -5 gives 1.1, which grows the outline. Stopping at 0 keeps a large inset from turning the
    // shape inside out.
    double sx = box.width() > 0 ? std::max(0.0, (box.width() - 2 * inset) / box.width()) : 0;
    double sy = box.height() > 0 ? std::max(0.0, (box.height() - 2 * inset) / box.height()) : 0;
    for (const auto& p : outline)
        inner.push_back({ box.centerX() + (p.x - box.centerX()) * sx, box.centerY() + (p.y - box.centerY()) * sy });
    return inner;
}

}

struct TreeRenderer::Impl {
    SDL_Renderer* renderer { nullptr };
    std::map<std::string, SDL_Texture*> pictures;
    struct TextTexture {
        SDL_Texture* texture { nullptr };
        int width { 0 };
        int height { 0 };
        uint64_t lastUsed { 0 };
    };
    std::map<std::string, TextTexture> texts;
    uint64_t frame { 0 };
    std::vector<SDL_Rect> clips;

    ~Impl()
    {
        for (auto& [k, t] : pictures)
            if (t)
                SDL_DestroyTexture(t);
        for (auto& [k, t] : texts)
            if (t.texture)
                SDL_DestroyTexture(t.texture);
    }

    SDL_Vertex vertex(const Transform& t, Point p, SDL_Color colour, Point uv = {})
    {
        Point q = t.apply(p);
        return { { static_cast<float>(q.x), static_cast<float>(q.y) }, colour,
            { static_cast<float>(uv.x), static_cast<float>(uv.y) } };
    }

    void fillPolygon(const Transform& t, const std::vector<Point>& outline, SDL_Color colour)
    {
        if (outline.size() < 3 || colour.a == 0)
            return;
        // The fill is a fan of triangles around the mean of the points, one for each edge, with
        // the modulo closing the last edge. The outline must therefore be convex, or at least
        // wholly visible from that centre.
        Point centre {};
        for (const auto& p : outline) {
            centre.x += p.x / static_cast<double>(outline.size());
            centre.y += p.y / static_cast<double>(outline.size());
        }
        std::vector<SDL_Vertex> vertices;
        for (size_t i = 0; i < outline.size(); ++i) {
            vertices.push_back(vertex(t, centre, colour));
            vertices.push_back(vertex(t, outline[i], colour));
            vertices.push_back(vertex(t, outline[(i + 1) % outline.size()], colour));
        }
        SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
    }

    void fillRing(const Transform& t, const std::vector<Point>& outer, const std::vector<Point>& inner, SDL_Color colour)
    {
        if (outer.size() < 3 || outer.size() != inner.size() || colour.a == 0)
            return;
        std::vector<SDL_Vertex> vertices;
        for (size_t i = 0; i < outer.size(); ++i) {
            size_t j = (i + 1) % outer.size();
            // Two triangles fill the strip between an outer edge and the inner edge of the same
            // index, so both outlines must list matching points.
            for (Point p : { outer[i], outer[j], inner[i], inner[i], outer[j], inner[j] })
                vertices.push_back(vertex(t, p, colour));
        }
        SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
    }

    void texturedQuad(const Transform& t, SDL_Texture* texture, const Bounds& box, const Bounds& uv, SDL_Color colour)
    {
        if (!texture || colour.a == 0)
            return;
        SDL_Vertex v[4] = { vertex(t, { box.left, box.top }, colour, { uv.left, uv.top }),
            vertex(t, { box.right, box.top }, colour, { uv.right, uv.top }),
            vertex(t, { box.right, box.bottom }, colour, { uv.right, uv.bottom }),
            vertex(t, { box.left, box.bottom }, colour, { uv.left, uv.bottom }) };
        int indices[6] = { 0, 1, 2, 0, 2, 3 };
        SDL_RenderGeometry(renderer, texture, v, 4, indices, 6);
    }

    SDL_Texture* picture(const std::filesystem::path& path)
    {
        auto found = pictures.find(path.string());
        if (found != pictures.end())
            return found->second;
        // The decoded picture is shared by every renderer; each renderer makes its own texture of it.
        std::shared_ptr<SDL_Surface> surface = decodedPicture(path);
        SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer, surface.get()) : nullptr;
        if (texture)
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        // Stored even when null, so a picture that cannot be loaded is not tried again every
        // frame.
        pictures[path.string()] = texture;
        return texture;
    }

    const TextTexture* textLine(const Text& text, const std::string& line)
    {
        // Colour is not part of the key: the line is rendered white and tinted when drawn, so one
        // texture serves every colour and alpha.
        std::string key = text.font() + "\x1f" + std::to_string(text.fontSize()) + "\x1f" + line;
        auto found = texts.find(key);
        if (found != texts.end()) {
            found->second.lastUsed = frame;
            return &found->second;
        }
        TextTexture made;
        made.lastUsed = frame;
        TTF_Font* font = text.fonts() ? text.fonts()->font(text.font(), text.fontSize()) : nullptr;
        if (font && !line.empty()) {
            if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, line.c_str(), { 255, 255, 255, 255 })) {
                made.texture = SDL_CreateTextureFromSurface(renderer, surface);
                made.width = surface->w;
                made.height = surface->h;
                SDL_FreeSurface(surface);
                if (made.texture)
                    SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
            }
        }
        // Empty lines and failures are kept too, with a null texture that drawText() skips. Map
        // entries do not move, so the pointer holds until evictOldTexts() erases the line.
        return &(texts[key] = made);
    }

    void evictOldTexts()
    {
        for (auto it = texts.begin(); it != texts.end();) {
            // A line last used in frame 10 survives frame 130 and goes in frame 131. `lastUsed`
            // never exceeds `frame`, so the unsigned subtraction cannot wrap.
            if (frame - it->second.lastUsed > 120) {
                if (it->second.texture)
                    SDL_DestroyTexture(it->second.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    void pushClip(const Transform& t, const Bounds& clip)
    {
        Point a = t.apply({ clip.left, clip.top });
        Point b = t.apply({ clip.right, clip.bottom });
        SDL_Rect rect { static_cast<int>(std::floor(std::min(a.x, b.x))), static_cast<int>(std::floor(std::min(a.y, b.y))),
            static_cast<int>(std::ceil(std::fabs(b.x - a.x))), static_cast<int>(std::ceil(std::fabs(b.y - a.y))) };
        // Cut to the clip in force, so a nested group cannot draw outside its ancestors' clips.
        // Without any overlap a rectangle of zero size is still pushed, so that each popClip()
        // removes its own entry.
        if (!clips.empty()) {
            SDL_Rect both;
            if (!SDL_IntersectRect(&rect, &clips.back(), &both))
                both = { rect.x, rect.y, 0, 0 };
            rect = both;
        }
        clips.push_back(rect);
        SDL_RenderSetClipRect(renderer, &clips.back());
    }

    void popClip()
    {
        clips.pop_back();
        SDL_RenderSetClipRect(renderer, clips.empty() ? nullptr : &clips.back());
    }

    void draw(const DisplayObject& object, const Transform& parent, double parentAlpha);
    void drawText(const Text& text, const Transform& t, double alpha);
};

void TreeRenderer::Impl::drawText(const Text& text, const Transform& t, double alpha)
{
    const auto& lines = text.lines();
    const auto& widths = text.lineWidths();
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextTexture* line = textLine(text, lines[i]);
        if (!line->texture)
            continue;
        // Alignment uses the width the text measured, or the texture's if there is none: a line of
        // 60 in a text 100 wide starts at 20 when centred.
        double measured = i < widths.size() ? widths[i] : line->width;
        double x = text.align() == TextAlign::Center ? (text.width() - measured) / 2
            : text.align() == TextAlign::Right      ? text.width() - measured
                                                    : 0;
        double y = static_cast<double>(i) * text.lineHeight();
        texturedQuad(t, line->texture, { x, y, x + line->width, y + line->height }, { 0, 0, 1, 1 },
            shade(text.fillColour(), alpha));
    }
}

void TreeRenderer::Impl::draw(const DisplayObject& object, const Transform& parent, double parentAlpha)
{
    if (!object.isVisible())
        return;
    // Alpha multiplies down the tree, so 0.5 inside 0.5 draws at 0.25; at 0 the whole branch is
    // skipped, children included.
    double alpha = parentAlpha * object.alpha();
    if (alpha <= 0)
        return;
    Transform t = object.localTransform().then(parent);
    Bounds box = object.localBox();
    switch (object.kind()) {
    case ObjectKind::Group: {
        const auto& group = static_cast<const Group&>(object);
        // The clip is in the group's own coordinates, hence `t`; it is popped after the children
        // so that later siblings are not cut.
        if (group.clip())
            pushClip(t, *group.clip());
        for (const auto& child : group.children())
            draw(*child, t, alpha);
        if (group.clip())
            popClip();
        return;
    }
    case ObjectKind::Rect:
    case ObjectKind::RoundedRect:
    case ObjectKind::Circle: {
        std::vector<Point> outline = object.kind() == ObjectKind::Circle ? ellipseOutline(box)
            : object.kind() == ObjectKind::RoundedRect
            ? roundedOutline(box, static_cast<const RoundedRect&>(object).cornerRadius())
            : roundedOutline(box, 0);
        fillPolygon(t, outline, shade(object.fillColour(), alpha));
        if (object.strokeWidth() > 0) {
            // The stroke straddles the edge, as drawing programs draw it.
            double half = object.strokeWidth() / 2;
            // The negative inset grows the outline: a stroke of 4 runs from 2 outside the edge to
            // 2 inside, over the fill already drawn.
            fillRing(t, insetOutline(outline, box, -half), insetOutline(outline, box, half),
                shade(object.strokeColour(), alpha));
        }
        return;
    }
    case ObjectKind::Line: {
        const auto& line = static_cast<const Line&>(object);
        const auto& points = line.points();
        double half = std::max(object.strokeWidth(), 1.0) / 2;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            Point a = points[i];
            Point b = points[i + 1];
            double length = std::hypot(b.x - a.x, b.y - a.y);
            if (length <= 0)
                continue;
            // This is the segment's normal, half a stroke long: from (0, 0) to (10, 0) with a
            // width of 4 it is (0, 2), so the quad spans y from -2 to 2.
            double nx = -(b.y - a.y) / length * half;
            double ny = (b.x - a.x) / length * half;
            fillPolygon(t, { { a.x + nx, a.y + ny }, { b.x + nx, b.y + ny }, { b.x - nx, b.y - ny }, { a.x - nx, a.y - ny } },
                shade(object.strokeColour(), alpha));
        }
        return;
    }
    case ObjectKind::Image: {
        const auto& image = static_cast<const Image&>(object);
        if (image.isLoaded())
            texturedQuad(t, picture(image.path()), box, { 0, 0, 1, 1 }, shade(object.fillColour(), alpha));
        return;
    }
    case ObjectKind::ImageFrame: {
        const auto& frame = static_cast<const ImageFrame&>(object);
        const auto& sheet = frame.sheet();
        if (!sheet || !sheet->isLoaded() || !sheet->hasFrame(frame.frame()))
            return;
        FrameRect f = sheet->frame(frame.frame());
        Size n = sheet->naturalSize();
        // Texture coordinates are fractions of the sheet: a frame at x 64, 32 wide, on a sheet of
        // 256 spans 0.25 to 0.375.
        Bounds uv { f.x / n.width, f.y / n.height, (f.x + f.width) / n.width, (f.y + f.height) / n.height };
        texturedQuad(t, picture(sheet->path()), box, uv, shade(object.fillColour(), alpha));
        return;
    }
    case ObjectKind::Text:
        drawText(static_cast<const Text&>(object), t, alpha);
        return;
    }
}

TreeRenderer::TreeRenderer(SDL_Renderer* renderer)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->renderer = renderer;
    // This mode governs the untextured shapes, since textures carry their own. SDL starts without
    // blending, and translucent fills would then overwrite what lies below.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

TreeRenderer::~TreeRenderer() = default;

void TreeRenderer::draw(Runtime& runtime)
{
    // Counted before drawing, so that lines used now carry the new number and survive the eviction
    // at the end.
    ++m_impl->frame;
    Colour bg = runtime.background();
    SDL_SetRenderDrawColor(m_impl->renderer, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderClear(m_impl->renderer);
    m_impl->draw(*runtime.stage(), Transform {}, 1);
    m_impl->draw(*runtime.alerts().layer(), Transform {}, 1);
    m_impl->evictOldTexts();
}

void TreeRenderer::drawObject(const DisplayObject& object, double parentAlpha)
{
    // Starting from the parent's transform puts the object where a full draw would. Ancestors'
    // clips are not applied, their alpha counts only through `parentAlpha`, and the target is not
    // cleared first.
    Transform parent = object.parent() ? object.parent()->contentTransform() : Transform {};
    m_impl->draw(object, parent, parentAlpha);
}

// The surface is null when SDL cannot make it, which the methods here check. RGBA32 fixes the byte
// order as red, green, blue, alpha.
Picture::Picture(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32))
{
}

Picture::~Picture()
{
    if (m_surface)
        SDL_FreeSurface(m_surface);
}

Picture::Picture(Picture&& other) noexcept
    : m_width(other.m_width)
    , m_height(other.m_height)
    , m_surface(other.m_surface)
{
    // Ownership has moved, and the null keeps the old object from freeing the surface again.
    other.m_surface = nullptr;
}

Colour Picture::pixel(int x, int y) const
{
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return TRANSPARENT;
    // The pitch counts bytes and may exceed the pixels' own width, so the row is found before the
    // pointer is read as 32-bit values.
    auto* row = static_cast<const uint8_t*>(m_surface->pixels) + y * m_surface->pitch;
    uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
    Colour c;
    SDL_GetRGBA(value, m_surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

bool Picture::savePng(const std::filesystem::path& file) const
{
    return m_surface && IMG_SavePNG(m_surface, file.c_str()) == 0;
}

Picture Picture::loadPng(const std::filesystem::path& file)
{
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded)
        return Picture(0, 0);
    Picture picture(loaded->w, loaded->h);
    if (picture.m_surface)
        SDL_BlitSurface(loaded, nullptr, picture.m_surface, nullptr);
    SDL_FreeSurface(loaded);
    return picture;
}

// A failure is logged and the picture returned all the same: invalid, or blank when only the
// renderer could not be made.
Picture renderOffscreen(Runtime& runtime)
{
    Size size = runtime.contentSize();
    Picture picture(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!picture.isValid()) {
        runtime.log().warn(std::string("cannot make an offscreen picture: ") + SDL_GetError());
        return picture;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(picture.surface());
    if (!renderer) {
        runtime.log().warn(std::string("cannot make the software renderer: ") + SDL_GetError());
        return picture;
    }
    {
        // The inner block destroys the tree and its textures before the renderer they belong to.
        TreeRenderer tree(renderer);
        tree.draw(runtime);
        // SDL may queue drawing commands; presenting carries them out on the picture's surface
        // before it is returned.
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyRenderer(renderer);
    return picture;
}

}
