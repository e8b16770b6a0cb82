#pragma once
// Small value types shared by the display tree, touch and drawing.

#include <algorithm>
#include <cstdint>

namespace platform {

struct Point {
    double x { 0 };
    double y { 0 };
};

struct Size {
    double width { 0 };
    double height { 0 };
};

// An axis-aligned box; an empty box has left == right or top == bottom.
struct Bounds {
    double left { 0 };
    double top { 0 };
    double right { 0 };
    double bottom { 0 };

    double width() const { return right - left; }
    double height() const { return bottom - top; }
    double centerX() const { return (left + right) / 2; }
    double centerY() const { return (top + bottom) / 2; }
    bool contains(double x, double y) const { return x >= left && x < right && y >= top && y < bottom; }
    Bounds united(const Bounds& other) const
    {
        return { std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom) };
    }
};

// Colour channels 0..255; a = 255 is opaque.
struct Colour {
    uint8_t r { 255 };
    uint8_t g { 255 };
    uint8_t b { 255 };
    uint8_t a { 255 };

    bool operator==(const Colour&) const = default;
};

inline constexpr Colour WHITE { 255, 255, 255, 255 };
inline constexpr Colour BLACK { 0, 0, 0, 255 };
inline constexpr Colour TRANSPARENT { 0, 0, 0, 0 };

}
