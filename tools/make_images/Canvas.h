#pragma once
// A small raster canvas for drawing the app's pictures: shapes, text and PNG/JPEG output.

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;

struct Colour {
    uint8_t r { 0 }, g { 0 }, b { 0 }, a { 255 };
};

class Canvas {
public:
    Canvas(int width, int height, Colour background = { 0, 0, 0, 0 });
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }

    void fillRect(int x, int y, int w, int h, Colour c);
    void strokeRect(int x, int y, int w, int h, int thickness, Colour c);
    void fillRoundedRect(int x, int y, int w, int h, int radius, Colour c);
    void fillCircle(double cx, double cy, double radius, Colour c);
    void fillEllipse(double cx, double cy, double rx, double ry, Colour c);
    void fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3, Colour c);
    void line(double x1, double y1, double x2, double y2, double thickness, Colour c);
    void verticalGradient(int x, int y, int w, int h, Colour top, Colour bottom);
    // Draws text with its top-left (or centre when centred) at (x, y); bold picks DejaVu Sans Bold.
    void text(const std::string& text, int x, int y, int size, Colour c, bool bold = true, bool centred = false);
    int textWidth(const std::string& text, int size, bool bold = true) const;
    // Copies another canvas onto this one at (x, y), blending by alpha.
    void paste(const Canvas& other, int x, int y);

    void setPixel(int x, int y, Colour c);
    Colour pixel(int x, int y) const;

    bool savePNG(const std::string& path) const;
    bool saveJPG(const std::string& path) const;

private:
    void blend(int x, int y, Colour c, double coverage);

    int m_width;
    int m_height;
    SDL_Surface* m_surface { nullptr };
};

// Folder of the DejaVu fonts used for every label drawn into a picture.
std::string fontPath(bool bold);
// Closes the fonts the canvases opened; call before TTF_Quit.
void closeCanvasFonts();
