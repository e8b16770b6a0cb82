#pragma once
// Drawing the display tree: a picture in memory (offscreen) and the renderer both back ends share.

#include "platform/Geometry.h"

#include <filesystem>
#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;

namespace platform {

class Runtime;
class DisplayObject;

// Draws a runtime's stage and alert layer through an SDL renderer, at content size; textures are cached
// per renderer.
class TreeRenderer {
public:
    explicit TreeRenderer(SDL_Renderer* renderer);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    void draw(Runtime& runtime);
    void drawObject(const DisplayObject& object, double parentAlpha);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// An RGBA picture of the content area, drawn by the software renderer.
class Picture {
public:
    Picture(int width, int height);
    ~Picture();
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&&) = delete;
    Picture(const Picture&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isValid() const { return m_surface != nullptr; }
    Colour pixel(int x, int y) const; // transparent outside
    bool savePng(const std::filesystem::path& file) const;
    // A PNG file read back (an invalid picture when it cannot be read).
    static Picture loadPng(const std::filesystem::path& file);
    SDL_Surface* surface() const { return m_surface; }

private:
    int m_width { 0 };
    int m_height { 0 };
    SDL_Surface* m_surface { nullptr };
};

// Draws a runtime offscreen into a new picture.
Picture renderOffscreen(Runtime& runtime);

}
