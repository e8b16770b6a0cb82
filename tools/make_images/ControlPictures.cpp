// The button faces and the artwork of the standard controls, in the plain look and the iOS look.
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int BOX = 64;

const Colour WHITE { 255, 255, 255, 255 };
const Colour INK { 40, 40, 48, 255 };
const Colour FRAME { 96, 100, 112, 255 };
const Colour IOS_BLUE { 0, 122, 255, 255 };
const Colour IOS_GREEN { 76, 217, 100, 255 };
const Colour IOS_GREY { 199, 199, 204, 255 };

// Blends each channel at t, which must lie in 0 to 1 to keep the result within a byte. The
// subtraction is done in int, so falling channels work too: 255 to 214 at 0.5 gives 234.5, rounded
// to 235. The alpha of both inputs is ignored and the result is opaque.
Colour mix(Colour a, Colour b, double t)
{
    auto channel = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return { channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), 255 };
}

// Recolours what is already drawn in a band with a top-to-bottom gradient, keeping each pixel's coverage.
void shadeVertically(Canvas& c, int top, int bottom, Colour from, Colour to)
{
    for (int y = top; y < bottom; ++y) {
        // The bottom row is exclusive, so dividing by the height less one makes the last row
        // exactly the end colour: for 3 to 69, row 68 gives 65 / 65. The lower limit of 1 avoids
        // dividing by zero in a band one row high.
        Colour colour = mix(from, to, double(y - top) / std::max(1, bottom - top - 1));
        for (int x = 0; x < c.width(); ++x) {
            Colour p = c.pixel(x, y);
            if (p.a > 0)
                c.setPixel(x, y, { colour.r, colour.g, colour.b, p.a });
        }
    }
}

bool save(const Canvas& c, const std::filesystem::path& images, const std::string& name)
{
    return c.savePNG((images / name).string());
}

// A wide face that still reads when stretched to any button size; labels on it are black.
bool drawButtonFace(const std::filesystem::path& images, const std::string& name, Colour top, Colour bottom, Colour rim)
{
    Canvas c(240, 72);
    c.fillRoundedRect(0, 0, 240, 72, 16, rim);
    // The face gets a canvas of its own because shadeVertically recolours each non-empty pixel
    // across the full width; run on the first canvas, it would repaint the rim as well. The white
    // here is just a mask for the gradient.
    Canvas face(240, 72);
    face.fillRoundedRect(3, 3, 234, 66, 13, WHITE);
    shadeVertically(face, 3, 69, top, bottom);
    c.paste(face, 0, 0);
    // The gloss is translucent and follows the paste, so it lightens the finished gradient on rows
    // 6 to 25.
    c.fillRoundedRect(10, 6, 220, 20, 10, { 255, 255, 255, 90 });
    return save(c, images, name);
}

// The points are fixed for the 64-pixel box, and the disc rounds the corner where the two strokes
// meet.
void tick(Canvas& c, Colour colour, double thickness)
{
    c.line(16, 34, 27, 45, thickness, colour);
    c.line(27, 45, 49, 19, thickness, colour);
    c.fillCircle(27, 45, thickness / 2, colour);
}

bool drawPlainSwitches(const std::filesystem::path& images)
{
    bool ok = true;
    for (bool on : { false, true }) {
        Canvas box(BOX, BOX);
        // The inner square starts 5 pixels further in than the frame, the same weight as the
        // radio's ring of 30 less 25.
        box.fillRoundedRect(2, 2, 60, 60, 10, FRAME);
        box.fillRoundedRect(7, 7, 50, 50, 6, WHITE);
        if (on)
            tick(box, INK, 8);
        // The save stands to the left of the && so that it runs even after an earlier failure: all
        // four pictures are attempted, and one failure still makes the result false.
        ok = save(box, images, on ? "control_checkbox_on.png" : "control_checkbox_off.png") && ok;

        Canvas radio(BOX, BOX);
        radio.fillCircle(32, 32, 30, FRAME);
        radio.fillCircle(32, 32, 25, WHITE);
        if (on)
            radio.fillCircle(32, 32, 14, INK);
        ok = save(radio, images, on ? "control_radio_on.png" : "control_radio_off.png") && ok;
    }
    return ok;
}

// The iOS look: a round checkmark badge for checkboxes and a bare checkmark for the chosen radio.
bool drawIosSwitches(const std::filesystem::path& images)
{
    bool ok = true;
    for (bool on : { false, true }) {
        Canvas box(BOX, BOX);
        box.fillCircle(32, 32, 30, on ? IOS_BLUE : IOS_GREY);
        // When on, this repeats the blue disc at full size; when off, the smaller white disc
        // leaves a grey ring 3 pixels wide.
        box.fillCircle(32, 32, on ? 30 : 27, on ? IOS_BLUE : WHITE);
        if (on)
            tick(box, WHITE, 7);
        ok = save(box, images, on ? "control_checkbox_ios_on.png" : "control_checkbox_ios_off.png") && ok;

        Canvas radio(BOX, BOX);
        // The ring stays in both states, blue around the checkmark when chosen and grey around an
        // empty disc when not.
        radio.fillCircle(32, 32, 30, on ? IOS_BLUE : IOS_GREY);
        radio.fillCircle(32, 32, 27, WHITE);
        if (on)
            tick(radio, IOS_BLUE, 7);
        ok = save(radio, images, on ? "control_radio_ios_on.png" : "control_radio_ios_off.png") && ok;
    }
    return ok;
}

// The stepper's body is stretched to each stepper's size, so its glyphs are separate square pictures.
bool drawStepperBody(const std::filesystem::path& images, const std::string& name, bool ios)
{
    Canvas c(160, 80);
    if (ios) {
        c.fillRoundedRect(0, 0, 160, 80, 14, IOS_BLUE);
        c.fillRoundedRect(3, 3, 154, 74, 11, WHITE);
        c.fillRect(79, 3, 3, 74, IOS_BLUE);
    } else {
        c.fillRoundedRect(0, 0, 160, 80, 12, FRAME);
        // Shaded apart from the frame for the same reason as the button face. The divider comes
        // after the paste, which would otherwise cover it.
        Canvas face(160, 80);
        face.fillRoundedRect(3, 3, 154, 74, 9, WHITE);
        shadeVertically(face, 3, 77, { 252, 252, 252, 255 }, { 206, 208, 214, 255 });
        c.paste(face, 0, 0);
        c.fillRect(79, 3, 2, 74, FRAME);
    }
    return save(c, images, name);
}

bool drawStepperGlyph(const std::filesystem::path& images, const std::string& name, bool plus, Colour colour)
{
    Canvas c(BOX, BOX);
    // The bar is centred on 32 both ways, and the plus adds the same bar turned upright, so the
    // two glyphs line up when swapped.
    c.fillRoundedRect(12, 28, 40, 8, 3, colour);
    if (plus)
        c.fillRoundedRect(28, 12, 8, 40, 3, colour);
    return save(c, images, name);
}

bool drawSteppers(const std::filesystem::path& images)
{
    return drawStepperBody(images, "control_stepper.png", false) && drawStepperBody(images, "control_stepper_ios.png", true)
        && drawStepperGlyph(images, "control_stepper_minus.png", false, INK)
        && drawStepperGlyph(images, "control_stepper_plus.png", true, INK)
        && drawStepperGlyph(images, "control_stepper_minus_ios.png", false, IOS_BLUE)
        && drawStepperGlyph(images, "control_stepper_plus_ios.png", true, IOS_BLUE);
}

// Twelve spokes fading round the wheel; turning the picture makes the bright spoke travel.
bool drawSpinner(const std::filesystem::path& images, const std::string& name, Colour spoke, double width)
{
    Canvas c(128, 128);
    for (int i = 0; i < 12; ++i) {
        // The first spoke points straight up and the others follow clockwise, 30 degrees apart.
        double angle = -PI / 2 + i * PI / 6;
        double inner = 30, outer = 58;
        double x1 = 64 + inner * std::cos(angle), y1 = 64 + inner * std::sin(angle);
        double x2 = 64 + outer * std::cos(angle), y2 = 64 + outer * std::sin(angle);
        // Each spoke is drawn opaque first so its overlapping caps do not darken, then faded as a whole.
        Canvas one(128, 128);
        one.line(x1, y1, x2, y2, width, spoke);
        one.fillCircle(x1, y1, width / 2, spoke);
        one.fillCircle(x2, y2, width / 2, spoke);
        // Opacity rises from 40 / 255 at the first spoke to 1 at the last, which stands just
        // before the top. The brightest spoke therefore leads a clockwise turn, with the fainter
        // ones trailing behind it.
        double fade = (40 + 215.0 * i / 11) / 255;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                Colour p = one.pixel(x, y);
                // Scaling the alpha and leaving the colour alone keeps the soft edges in
                // proportion: a solid pixel of spoke 5 ends at 138.
                p.a = static_cast<uint8_t>(std::lround(p.a * fade));
                one.setPixel(x, y, p);
            }
        // The inner ends of neighbouring spokes are about 15.5 pixels apart, so widths of 12 and 9
        // stay clear of each other. A wider spoke would overlap the next and blend with it.
        c.paste(one, 0, 0);
    }
    return save(c, images, name);
}

}

// Stops at the first group that reports a failure, so the pictures after it are not drawn.
bool drawControlPictures(const std::filesystem::path& images)
{
    return drawButtonFace(images, "button.png", { 255, 255, 255, 255 }, { 214, 220, 228, 255 }, FRAME)
        && drawButtonFace(images, "button_over.png", { 168, 196, 232, 255 }, { 110, 150, 206, 255 }, { 60, 80, 120, 255 })
        && drawPlainSwitches(images) && drawIosSwitches(images) && drawSteppers(images)
        && drawSpinner(images, "control_spinner.png", { 30, 90, 60, 255 }, 12)
        && drawSpinner(images, "control_spinner_ios.png", { 110, 110, 118, 255 }, 9);
}
