// The title bar, the title-bar and row icons, the menu face, the avatar sheet and the guest and computer pictures.
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;
// The strokes and shapes of the icons are written as plain pixel numbers for a 96-pixel square, so
// changing this value resizes the canvas and the plate but leaves the symbols where they are.
constexpr int ICON = 96;

const Colour WHITE { 255, 255, 255, 255 };
const Colour BLACK { 20, 20, 20, 255 };
const Colour FELT_TOP { 46, 125, 91, 255 };
const Colour FELT_BOTTOM { 12, 64, 42, 255 };

// A stroked arc of an ellipse, from angle a0 to a1 in radians (0 is to the right, angles grow clockwise on screen).
void arc(Canvas& c, double cx, double cy, double rx, double ry, double a0, double a1, double thickness, Colour colour)
{
    // The curve is made of 24 straight pieces whatever its size. A smile sweeps 0.7 PI, or 126
    // degrees, so each piece turns by 5.25 degrees.
    const int steps = 24;
    double px = cx + rx * std::cos(a0), py = cy + ry * std::sin(a0);
    for (int i = 1; i <= steps; ++i) {
        double a = a0 + (a1 - a0) * i / steps;
        double x = cx + rx * std::cos(a), y = cy + ry * std::sin(a);
        c.line(px, py, x, y, thickness, colour);
        // The disc fills the wedge left where two pieces meet at an angle and rounds the far end
        // of the arc. Discs and pieces overlap, so the colour should be opaque; a translucent one
        // would build up darker at the joints.
        c.fillCircle(x, y, thickness / 2, colour);
        px = x;
        py = y;
    }
}

// Icons share one face: a soft light plate with a darker rim, so they read on the green title bar.
void iconPlate(Canvas& c)
{
    // The light layer spans 4 to 92 and the dark one 8 to 88, so a 4-pixel band of the light layer
    // stays uncovered. Both are translucent, with alpha 70 and 120, so the bar behind an icon
    // still shows through.
    c.fillRoundedRect(4, 4, ICON - 8, ICON - 8, 18, { 255, 255, 255, 70 });
    c.fillRoundedRect(8, 8, ICON - 16, ICON - 16, 15, { 10, 60, 40, 120 });
}

// JPEG has no alpha channel, so this canvas starts from an opaque colour and the gradient then
// covers all of it, unlike the PNG pictures, which start out transparent.
bool drawTitleBar(const std::filesystem::path& images)
{
    Canvas c(640, 80, FELT_BOTTOM);
    c.verticalGradient(0, 0, 640, 80, FELT_TOP, FELT_BOTTOM);
    // The bright line on rows 0 and 1 and the dark one on rows 77 to 79 must follow the gradient,
    // which would otherwise paint over them.
    c.fillRect(0, 0, 640, 2, { 140, 210, 170, 255 });
    c.fillRect(0, 77, 640, 3, { 6, 36, 24, 255 });
    return c.saveJPG((images / "gradient.jpg").string());
}

bool drawBack(const std::filesystem::path& images)
{
    Canvas c(ICON, ICON);
    iconPlate(c);
    c.line(58, 26, 34, 48, 10, WHITE);
    c.line(34, 48, 58, 70, 10, WHITE);
    // Both strokes end at (34, 48). A disc of half their thickness rounds the point of the
    // chevron, and the other joined strokes in these pictures are finished the same way.
    c.fillCircle(34, 48, 5, WHITE);
    return c.savePNG((images / "back.png").string());
}

bool drawOptions(const std::filesystem::path& images)
{
    Canvas c(ICON, ICON);
    iconPlate(c);
    // The bars start at y 30, 46 and 62; each is 8 high, which leaves a gap of 8 between them.
    for (int row = 0; row < 3; ++row)
        c.fillRoundedRect(26, 30 + row * 16, 44, 8, 4, WHITE);
    return c.savePNG((images / "options.png").string());
}

bool drawArrow(const std::filesystem::path& images)
{
    Canvas c(ICON, ICON);
    iconPlate(c);
    // The shaft runs to x 56, four pixels past the base of the head at 52, so no seam shows
    // between them. Its middle, 42 + 6, lies level with the tip at y 48.
    c.fillRect(24, 42, 32, 12, WHITE);
    c.fillTriangle(52, 26, 74, 48, 52, 70, WHITE);
    return c.savePNG((images / "arrow.png").string());
}

bool drawAdd(const std::filesystem::path& images)
{
    Canvas c(ICON, ICON);
    iconPlate(c);
    // Each bar is centred on 48: 43 + 10 / 2 across its width and 24 + 48 / 2 along its length. A
    // change to one number needs its partner changed too.
    c.fillRoundedRect(43, 24, 10, 48, 4, WHITE);
    c.fillRoundedRect(24, 43, 48, 10, 4, WHITE);
    return c.savePNG((images / "add.png").string());
}

bool drawCheck(const std::filesystem::path& images)
{
    Canvas c(ICON, ICON);
    iconPlate(c);
    c.line(27, 50, 42, 65, 11, WHITE);
    c.line(42, 65, 70, 31, 11, WHITE);
    c.fillCircle(42, 65, 5.5, WHITE);
    return c.savePNG((images / "check.png").string());
}

// The gradient and the light line are inset by 2 pixels on each side of the 256 by 64 face, which
// leaves the dark colour below them as a border.
bool drawMenuFace(const std::filesystem::path& images)
{
    Canvas c(256, 64);
    c.fillRoundedRect(0, 0, 256, 64, 10, { 8, 40, 28, 255 });
    c.verticalGradient(2, 2, 252, 60, { 40, 110, 80, 255 }, { 14, 66, 44, 255 });
    c.strokeRect(2, 2, 252, 60, 1, { 120, 190, 150, 255 });
    return c.savePNG((images / "menu.png").string());
}

// This one has no plate and sits on a canvas of 50 by 72. The strokes meet at y 36, half the
// height, so the chevron stays centred in its row.
bool drawRowArrow(const std::filesystem::path& images)
{
    Canvas c(50, 72);
    const Colour grey { 150, 150, 150, 255 };
    c.line(14, 10, 38, 36, 9, grey);
    c.line(38, 36, 14, 62, 9, grey);
    c.fillCircle(38, 36, 4.5, grey);
    return c.savePNG((images / "rowArrow.png").string());
}

// ---- Avatars: sixteen characters, each on a plate of its own colour. ----

using AvatarDrawer = std::function<void(Canvas&)>;

// Opaque and as large as the face canvas, so a character has to call it first; whatever was drawn
// earlier would be covered.
void plate(Canvas& c, Colour colour)
{
    c.fillRoundedRect(0, 0, 90, 90, 12, colour);
}

// The eyes are mirrored about x 45, the middle of the 90-pixel face. The spacing is measured from
// that middle to one eye: 11 puts them at 34 and 56.
void dotEyes(Canvas& c, double cy, double spacing, double radius, Colour colour = BLACK)
{
    c.fillCircle(45 - spacing, cy, radius, colour);
    c.fillCircle(45 + spacing, cy, radius, colour);
}

// Angles from 0.15 to 0.85 PI have a positive sine, and y grows downwards, so this traces the
// lower part of the ellipse. The height given is the centre of the ellipse, not the lips: the
// smiley's 50 with width 36 gives radii 18 and 12 and a lowest point at y 62.
void smile(Canvas& c, double cy, double width, double thickness = 3)
{
    arc(c, 45, cy, width / 2, width / 3, PI * 0.15, PI * 0.85, thickness, BLACK);
}

void smiley(Canvas& c)
{
    plate(c, { 120, 180, 240, 255 });
    c.fillCircle(45, 46, 34, { 255, 214, 60, 255 });
    dotEyes(c, 38, 11, 4.5);
    smile(c, 50, 36, 4);
}

void cat(Canvas& c)
{
    plate(c, { 170, 220, 170, 255 });
    const Colour fur { 240, 150, 60, 255 };
    c.fillTriangle(16, 38, 26, 8, 40, 26, fur);
    c.fillTriangle(74, 38, 64, 8, 50, 26, fur);
    c.fillTriangle(22, 32, 27, 16, 35, 26, { 250, 190, 190, 255 });
    c.fillTriangle(68, 32, 63, 16, 55, 26, { 250, 190, 190, 255 });
    // The head goes over the ears, hiding their lower edges, so the ears have to be drawn before
    // it.
    c.fillEllipse(45, 50, 31, 28, fur);
    c.fillEllipse(38, 44, 5, 7, { 60, 160, 60, 255 });
    c.fillEllipse(52, 44, 5, 7, { 60, 160, 60, 255 });
    c.fillEllipse(38, 44, 1.6, 5, BLACK);
    c.fillEllipse(52, 44, 1.6, 5, BLACK);
    c.fillTriangle(41, 55, 49, 55, 45, 60, { 230, 100, 120, 255 });
    // The sign mirrors the whiskers about the middle: they run from x 37 to 15 on the left and
    // from 53 to 75 on the right.
    for (int side : { -1, 1 }) {
        c.line(45 + side * 8, 58, 45 + side * 30, 54, 1.5, BLACK);
        c.line(45 + side * 8, 61, 45 + side * 30, 63, 1.5, BLACK);
    }
}

void dog(Canvas& c)
{
    plate(c, { 250, 230, 150, 255 });
    const Colour fur { 170, 120, 80, 255 };
    c.fillEllipse(45, 48, 27, 30, fur);
    // Here the ears follow the head so that they hang over its sides: the head spans x 18 to 72
    // and the left ear 8 to 26.
    c.fillEllipse(17, 46, 9, 22, { 100, 66, 40, 255 });
    c.fillEllipse(73, 46, 9, 22, { 100, 66, 40, 255 });
    c.fillEllipse(45, 62, 15, 12, { 225, 200, 170, 255 });
    dotEyes(c, 42, 10, 4);
    c.fillEllipse(45, 56, 6, 4.5, BLACK);
    c.fillEllipse(45, 72, 5, 6, { 230, 90, 110, 255 });
}

void bear(Canvas& c)
{
    plate(c, { 200, 180, 240, 255 });
    const Colour fur { 120, 80, 50, 255 };
    c.fillCircle(20, 22, 12, fur);
    c.fillCircle(70, 22, 12, fur);
    c.fillCircle(20, 22, 6, { 200, 150, 120, 255 });
    c.fillCircle(70, 22, 6, { 200, 150, 120, 255 });
    // Drawn after both layers of the ears, so the head cuts off their inner lower parts and they
    // seem to sit behind it.
    c.fillCircle(45, 50, 32, fur);
    c.fillEllipse(45, 60, 14, 11, { 210, 170, 130, 255 });
    dotEyes(c, 44, 12, 4);
    c.fillEllipse(45, 55, 5, 3.5, BLACK);
    smile(c, 60, 12, 2);
}

void robot(Canvas& c)
{
    plate(c, { 255, 190, 150, 255 });
    const Colour metal { 160, 170, 185, 255 };
    c.line(45, 18, 45, 8, 3, { 90, 90, 100, 255 });
    c.fillCircle(45, 8, 5, { 230, 50, 50, 255 });
    c.fillRoundedRect(17, 18, 56, 52, 8, metal);
    // The side pieces end at x 17 and begin at x 73, exactly where the head starts and stops, so
    // they touch it without overlapping.
    c.fillRect(10, 36, 7, 16, { 110, 120, 135, 255 });
    c.fillRect(73, 36, 7, 16, { 110, 120, 135, 255 });
    c.fillRoundedRect(26, 30, 14, 12, 3, { 30, 40, 60, 255 });
    c.fillRoundedRect(50, 30, 14, 12, 3, { 30, 40, 60, 255 });
    c.fillCircle(33, 36, 3, { 90, 230, 255, 255 });
    c.fillCircle(57, 36, 3, { 90, 230, 255, 255 });
    c.fillRoundedRect(28, 52, 34, 9, 2, { 60, 65, 80, 255 });
    // Bars in the head's own colour split the mouth at x 36, 44 and 52. Counting starts at 1
    // because a bar at 0 would lie on the mouth's left edge.
    for (int i = 1; i < 4; ++i)
        c.fillRect(28 + i * 8, 52, 2, 9, metal);
    c.fillRect(30, 72, 30, 14, { 110, 120, 135, 255 });
}

void owl(Canvas& c)
{
    plate(c, { 40, 50, 100, 255 });
    const Colour feathers { 150, 110, 70, 255 };
    c.fillTriangle(18, 30, 24, 10, 36, 24, feathers);
    c.fillTriangle(72, 30, 66, 10, 54, 24, feathers);
    c.fillEllipse(45, 52, 30, 34, feathers);
    c.fillEllipse(45, 64, 18, 18, { 220, 200, 160, 255 });
    c.fillCircle(33, 40, 12, { 240, 220, 120, 255 });
    c.fillCircle(57, 40, 12, { 240, 220, 120, 255 });
    // A spacing of 12 gives x 33 and 57, the centres of the yellow discs above. Moving the discs
    // means changing this value as well.
    dotEyes(c, 40, 12, 6);
    c.fillTriangle(40, 48, 50, 48, 45, 58, { 240, 160, 40, 255 });
    c.fillCircle(72, 16, 5, { 250, 250, 220, 255 });
}

void fox(Canvas& c)
{
    plate(c, { 160, 210, 230, 255 });
    const Colour fur { 235, 110, 40, 255 };
    c.fillTriangle(12, 44, 20, 6, 40, 28, fur);
    c.fillTriangle(78, 44, 70, 6, 50, 28, fur);
    c.fillTriangle(18, 36, 22, 16, 33, 28, { 60, 30, 20, 255 });
    c.fillTriangle(72, 36, 68, 16, 57, 28, { 60, 30, 20, 255 });
    c.fillTriangle(12, 36, 78, 36, 45, 84, fur);
    // The flat ellipse lies over the straight top edge of the triangle at y 36 and turns it into a
    // rounded brow.
    c.fillEllipse(45, 36, 33, 14, fur);
    // The two white cheeks share the edge from (45, 50) to (45, 84), so they join without a gap
    // and leave the fur showing in a notch above.
    c.fillTriangle(20, 44, 45, 50, 45, 84, WHITE);
    c.fillTriangle(70, 44, 45, 50, 45, 84, WHITE);
    dotEyes(c, 44, 13, 4);
    c.fillCircle(45, 78, 4.5, BLACK);
}

void frog(Canvas& c)
{
    plate(c, { 250, 200, 220, 255 });
    const Colour skin { 90, 180, 70, 255 };
    c.fillEllipse(45, 56, 36, 26, skin);
    c.fillCircle(27, 30, 13, skin);
    c.fillCircle(63, 30, 13, skin);
    c.fillCircle(27, 30, 8, WHITE);
    c.fillCircle(63, 30, 8, WHITE);
    // The pupils stand one pixel further in than the eye whites at 27 and 63, and one lower, which
    // turns the gaze slightly towards the middle.
    c.fillCircle(28, 31, 4, BLACK);
    c.fillCircle(62, 31, 4, BLACK);
    arc(c, 45, 52, 24, 14, PI * 0.1, PI * 0.9, 3, { 30, 90, 30, 255 });
    c.fillCircle(25, 58, 4, { 240, 130, 140, 255 });
    c.fillCircle(65, 58, 4, { 240, 130, 140, 255 });
}

void penguin(Canvas& c)
{
    plate(c, { 190, 230, 250, 255 });
    c.fillEllipse(45, 50, 32, 36, { 30, 35, 45, 255 });
    // Two upper ellipses overlap between x 40 and 50 and leave a dark notch at the brow; the wider
    // third one joins them into the belly.
    c.fillEllipse(36, 50, 14, 20, WHITE);
    c.fillEllipse(54, 50, 14, 20, WHITE);
    c.fillEllipse(45, 62, 20, 18, WHITE);
    dotEyes(c, 44, 9, 4);
    c.fillTriangle(38, 52, 52, 52, 45, 60, { 250, 170, 40, 255 });
    c.fillEllipse(26, 60, 4, 3, { 250, 150, 160, 255 });
    c.fillEllipse(64, 60, 4, 3, { 250, 150, 160, 255 });
}

void panda(Canvas& c)
{
    plate(c, { 150, 210, 120, 255 });
    c.fillCircle(20, 20, 11, BLACK);
    c.fillCircle(70, 20, 11, BLACK);
    c.fillCircle(45, 48, 33, WHITE);
    c.fillEllipse(32, 44, 9, 11, BLACK);
    c.fillEllipse(58, 44, 9, 11, BLACK);
    // The eyes are white dots because they lie on black patches, where the default colour of
    // dotEyes would vanish.
    c.fillCircle(33, 43, 3.5, WHITE);
    c.fillCircle(57, 43, 3.5, WHITE);
    c.fillEllipse(45, 58, 6, 4, BLACK);
    smile(c, 62, 14, 2);
}

void alien(Canvas& c)
{
    plate(c, { 60, 30, 90, 255 });
    // The stars come before the head, which hides whatever part of them it reaches. The range-for
    // keeps the temporary vector alive until the loop ends.
    for (auto [x, y] : std::vector<std::pair<int, int>> { { 10, 12 }, { 78, 20 }, { 16, 76 }, { 80, 70 }, { 70, 8 } })
        c.fillCircle(x, y, 1.5, WHITE);
    c.fillEllipse(45, 44, 30, 36, { 140, 230, 120, 255 });
    c.fillEllipse(45, 80, 14, 8, { 140, 230, 120, 255 });
    c.fillEllipse(32, 42, 10, 14, BLACK);
    c.fillEllipse(58, 42, 10, 14, BLACK);
    // Both highlights are shifted 3 pixels to the right of their eyes instead of being mirrored,
    // so they look lit from one side.
    c.fillCircle(35, 36, 3, WHITE);
    c.fillCircle(61, 36, 3, WHITE);
    c.line(42, 64, 48, 64, 2.5, { 40, 90, 40, 255 });
}

void pirate(Canvas& c)
{
    plate(c, { 100, 170, 210, 255 });
    const Colour skin { 240, 200, 160, 255 };
    c.fillCircle(45, 50, 30, skin);
    c.fillEllipse(45, 28, 34, 16, { 200, 30, 40, 255 });
    c.fillRect(11, 28, 68, 6, { 200, 30, 40, 255 });
    c.fillCircle(30, 24, 2.5, WHITE);
    c.fillCircle(52, 20, 2.5, WHITE);
    c.fillCircle(62, 27, 2.5, WHITE);
    c.fillTriangle(74, 30, 88, 26, 84, 40, { 200, 30, 40, 255 });
    c.fillCircle(34, 46, 4, BLACK);
    c.fillCircle(56, 46, 8, BLACK);
    // The strap passes x 56 at y 36 + 14 * 42 / 56 = 46.5, almost the centre of the eye patch at
    // (56, 46). The two need to be moved together.
    c.line(14, 36, 70, 50, 2.5, BLACK);
    c.fillEllipse(45, 70, 16, 8, { 110, 60, 30, 255 });
    // Last, because the mouth's lower part overlaps the beard, whose top is at y 62.
    smile(c, 58, 18, 3);
}

void king(Canvas& c)
{
    plate(c, { 180, 40, 60, 255 });
    const Colour gold { 250, 200, 50, 255 };
    c.fillCircle(45, 54, 27, { 245, 210, 175, 255 });
    c.fillRect(20, 16, 50, 16, gold);
    // The spikes reach down to y 18 while the band begins at 16, so the overlap of 2 pixels hides
    // the join.
    c.fillTriangle(20, 18, 20, 4, 32, 18, gold);
    c.fillTriangle(35, 18, 45, 2, 55, 18, gold);
    c.fillTriangle(58, 18, 70, 4, 70, 18, gold);
    c.fillCircle(45, 24, 4, { 40, 120, 230, 255 });
    c.fillCircle(30, 24, 3, { 230, 40, 60, 255 });
    c.fillCircle(60, 24, 3, { 230, 40, 60, 255 });
    dotEyes(c, 50, 10, 3.5);
    c.fillEllipse(45, 72, 22, 12, { 230, 230, 230, 255 });
    // From 1.1 to 1.9 PI the sine is negative, so this arc bows upwards, the reverse of a smile,
    // and it is drawn over the top of the beard.
    arc(c, 45, 62, 10, 5, PI * 1.1, PI * 1.9, 3, { 120, 90, 60, 255 });
}

void wizard(Canvas& c)
{
    plate(c, { 250, 240, 190, 255 });
    const Colour robe { 70, 60, 170, 255 };
    c.fillCircle(45, 56, 22, { 240, 205, 170, 255 });
    c.fillTriangle(45, 58, 22, 66, 45, 90, { 240, 240, 240, 255 });
    c.fillTriangle(45, 58, 68, 66, 45, 90, { 240, 240, 240, 255 });
    c.fillTriangle(24, 40, 66, 40, 50, 2, robe);
    // The brim covers the straight lower edge of the hat at y 40 and ends at y 46, above the eyes
    // at 52.
    c.fillEllipse(45, 40, 28, 6, robe);
    c.fillCircle(44, 22, 3, { 250, 220, 60, 255 });
    c.fillCircle(53, 32, 2, { 250, 220, 60, 255 });
    dotEyes(c, 52, 8, 3);
}

void ghost(Canvas& c)
{
    plate(c, { 70, 70, 80, 255 });
    const Colour sheet { 240, 240, 250, 255 };
    c.fillCircle(45, 38, 26, sheet);
    c.fillRect(19, 38, 52, 36, sheet);
    // The hem discs are centred at x 25.5, 38.5, 51.5 and 64.5. Each is 13 wide, so together they
    // span 19 to 71, exactly the width of the sheet above them.
    for (int i = 0; i < 4; ++i)
        c.fillCircle(25.5 + i * 13, 74, 6.5, sheet);
    c.fillEllipse(36, 36, 5, 7, BLACK);
    c.fillEllipse(54, 36, 5, 7, BLACK);
    c.fillEllipse(45, 54, 6, 8, BLACK);
}

void pig(Canvas& c)
{
    plate(c, { 130, 200, 200, 255 });
    const Colour skin { 250, 170, 190, 255 };
    c.fillTriangle(16, 34, 22, 10, 38, 24, { 235, 140, 160, 255 });
    c.fillTriangle(74, 34, 68, 10, 52, 24, { 235, 140, 160, 255 });
    // The head overlaps the ears drawn before it, and the snout and nostrils then build up on top
    // in that order.
    c.fillCircle(45, 50, 31, skin);
    c.fillEllipse(45, 58, 14, 10, { 240, 130, 150, 255 });
    c.fillEllipse(40, 58, 3, 4, { 150, 60, 80, 255 });
    c.fillEllipse(50, 58, 3, 4, { 150, 60, 80, 255 });
    dotEyes(c, 42, 12, 4);
}

// Avatar number n (the id "n") and the frame the id takes: the ids sorted as texts take the frames in order.
int frameOfAvatar(int number)
{
    std::vector<std::string> ids;
    for (int i = 1; i <= 16; ++i)
        ids.push_back(std::to_string(i));
    // Text order differs from number order: 1, 10, 11 and so on to 16, then 2 to 9. So avatar 10
    // takes frame 2, avatar 2 takes frame 9 and avatar 9 takes frame 16.
    std::sort(ids.begin(), ids.end());
    for (size_t k = 0; k < ids.size(); ++k) {
        if (ids[k] == std::to_string(number))
            return static_cast<int>(k) + 1;
    }
    // Reached for a number outside 1 to 16. Real frames start at 1, so 0 cannot be mistaken for
    // one.
    return 0;
}

bool drawAvatarSheet(const std::filesystem::path& images)
{
    // The place in this list is the avatar's number, counted from 1, so reordering it changes
    // which character an id shows. The loop below needs all sixteen entries.
    const std::vector<AvatarDrawer> avatars { smiley, cat, dog, bear, robot, owl, fox, frog, penguin, panda, alien,
        pirate, king, wizard, ghost, pig };
    // Four cells of 92 pixels, a 90-pixel face and a gap of 2, plus the first margin of 2 make
    // 370.
    Canvas sheet(370, 370);
    for (int number = 1; number <= 16; ++number) {
        Canvas face(90, 90);
        avatars[number - 1](face);
        int frame = frameOfAvatar(number);
        // Frames fill the sheet row by row from 1. Avatar 2 has frame 9, which gives column 0 and
        // row 2, so its face is pasted at (2, 186).
        int column = (frame - 1) % 4, row = (frame - 1) / 4;
        sheet.paste(face, 2 + 92 * column, 2 + 92 * row);
    }
    return sheet.savePNG((images / "avatar.png").string());
}

bool drawGuest(const std::filesystem::path& images)
{
    Canvas c(180, 180);
    c.fillRoundedRect(0, 0, 180, 180, 24, { 200, 205, 212, 255 });
    const Colour figure { 120, 128, 140, 255 };
    c.fillCircle(90, 66, 34, figure);
    // The ellipse reaches down to y 232 on a canvas 180 high, so the lower edge cuts it off and
    // leaves a pair of shoulders.
    c.fillEllipse(90, 172, 60, 60, figure);
    // The hook of the question mark starts at the left, passes over the top and ends at 2.35 PI,
    // near (96, 67). The next stroke starts at (95, 66) to carry on from there.
    arc(c, 90, 56, 13, 12, PI * 1.0, PI * 2.35, 7, WHITE);
    c.line(95, 66, 90, 72, 7, WHITE);
    c.line(90, 72, 90, 78, 7, WHITE);
    c.fillCircle(90, 90, 4.5, WHITE);
    return c.savePNG((images / "guest.png").string());
}

bool drawComputer(const std::filesystem::path& images)
{
    Canvas c(180, 180);
    c.fillRoundedRect(0, 0, 180, 180, 24, { 40, 50, 70, 255 });
    c.fillRoundedRect(22, 26, 136, 100, 10, { 170, 178, 190, 255 });
    c.fillRoundedRect(32, 36, 116, 80, 6, { 20, 70, 50, 255 });
    c.fillCircle(70, 66, 8, { 120, 255, 170, 255 });
    c.fillCircle(110, 66, 8, { 120, 255, 170, 255 });
    arc(c, 90, 84, 22, 12, PI * 0.15, PI * 0.85, 5, { 120, 255, 170, 255 });
    // The stand begins at y 126, where the case ends, and runs 2 pixels into the foot at 142, so
    // the three parts look joined.
    c.fillRect(80, 126, 20, 18, { 140, 148, 160, 255 });
    c.fillRoundedRect(50, 142, 80, 12, 5, { 170, 178, 190, 255 });
    return c.savePNG((images / "computer.png").string());
}

}

// The chain stops at the first picture that fails to save, so a false result can leave earlier
// pictures written and later ones not attempted.
bool drawChromePictures(const std::filesystem::path& images)
{
    return drawTitleBar(images) && drawBack(images) && drawOptions(images) && drawArrow(images) && drawAdd(images)
        && drawCheck(images) && drawMenuFace(images) && drawRowArrow(images) && drawAvatarSheet(images)
        && drawGuest(images) && drawComputer(images);
}
