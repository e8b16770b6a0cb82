// The table's chips (running totals, round totals, row, royalty and punishment points) and the icons of
// the pineapple and fantasy-land variants.
#include "Pictures.h"

#include <cmath>
#include <string>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int CHIP = 128;


// Scales the three colour channels, cutting off fractions, and keeps alpha: 150 at 0.55 gives 82.
// The factor must stay between 0 and 1, as a larger one could pass the 255 a channel holds.
Colour darker(Colour c, double factor)
{
    return { static_cast<uint8_t>(c.r * factor), static_cast<uint8_t>(c.g * factor), static_cast<uint8_t>(c.b * factor), c.a };
}

// A casino chip: a dark rim, six light edge spots and a plain centre that the table writes its number on.
void drawChip(Canvas& c, Colour face)
{
    // The canvas must be square, since the width alone sets the centre. At 128 the radius is 62,
    // and the spots, 49 out and 8.68 in radius, fit between the inner ring at 38.44 and the rim at
    // 58. The 4 and 13 are fixed pixels, so at much smaller sizes the ring would cover part of the
    // spots.
    const double centre = c.width() / 2.0;
    const double radius = centre - 2;
    c.fillCircle(centre, centre, radius, darker(face, 0.55));
    c.fillCircle(centre, centre, radius - 4, face);
    for (int spot = 0; spot < 6; ++spot) {
        double angle = spot * PI / 3;
        double x = centre + (radius - 13) * std::cos(angle);
        double y = centre + (radius - 13) * std::sin(angle);
        c.fillCircle(x, y, radius * 0.14, { 255, 255, 255, 220 });
    }
    c.fillCircle(centre, centre, radius * 0.62, darker(face, 0.7));
    c.fillCircle(centre, centre, radius * 0.58, face);
}

bool saveChip(const std::filesystem::path& images, const std::string& name, Colour face, int size = CHIP)
{
    Canvas c(size, size);
    drawChip(c, face);
    return c.savePNG((images / name).string());
}

bool drawFantasyLandChip(const std::filesystem::path& images)
{
    Canvas c(CHIP, CHIP);
    drawChip(c, { 120, 60, 170, 255 });
    const double centre = CHIP / 2.0;
    // A five-pointed star: the mark of a round dealt all at once.
    for (int point = 0; point < 5; ++point) {
        // Angles start at -PI / 2 because y grows downwards, which puts the first point at the
        // top. Each point is a triangle with its tip 30 out and its base corners 12 out, 36
        // degrees to either side, so neighbours share a corner.
        double a = -PI / 2 + point * 2 * PI / 5;
        double left = a - PI / 5;
        double right = a + PI / 5;
        c.fillTriangle(centre + 30 * std::cos(a), centre + 30 * std::sin(a), centre + 12 * std::cos(left),
            centre + 12 * std::sin(left), centre + 12 * std::cos(right), centre + 12 * std::sin(right), { 255, 215, 0, 255 });
    }
    // The triangles leave a five-sided hole in the middle; a radius of 13 covers it and the
    // corners at 12.
    c.fillCircle(centre, centre, 13, { 255, 215, 0, 255 });
    return c.savePNG((images / "fantasy_land_chip.png").string());
}

bool drawPineapple(const std::filesystem::path& images)
{
    Canvas c(96, 128);
    const Colour leaf { 46, 150, 60, 255 };
    c.fillTriangle(48, 4, 36, 48, 60, 48, leaf);
    c.fillTriangle(22, 14, 34, 50, 50, 44, darker(leaf, 0.8));
    c.fillTriangle(74, 14, 62, 50, 46, 44, darker(leaf, 0.8));
    const Colour body { 230, 170, 40, 255 };
    // Painted after the leaves, so the body's top at y 46 hides their lower ends.
    c.fillEllipse(48, 86, 34, 40, darker(body, 0.7));
    c.fillEllipse(48, 86, 31, 37, body);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Odd rows shift by 7, half the column step of 14, so the dots are staggered.
            double x = 27 + column * 14 + (row % 2) * 7;
            double y = 62 + row * 12;
            c.fillCircle(x, y, 2.5, darker(body, 0.55));
        }
    }
    return c.savePNG((images / "pineapple.png").string());
}

}

bool drawTablePictures(const std::filesystem::path& images)
{
    // The first failure ends the chain, and the remaining pictures are not drawn.
    return saveChip(images, "green_chip2.png", { 40, 150, 60, 255 }) && saveChip(images, "red_chip2.png", { 200, 40, 40, 255 })
        && saveChip(images, "green_chip.png", { 30, 140, 50, 255 }) && saveChip(images, "red_chip.png", { 190, 30, 30, 255 })
        && saveChip(images, "standard_chip.png", { 40, 90, 190, 255 })
        && saveChip(images, "royalty_chip.png", { 200, 150, 20, 255 })
        && saveChip(images, "punishment_chip.png", { 60, 60, 60, 255 }) && drawFantasyLandChip(images)
        && drawPineapple(images);
}
