// The rules list's eye: the button that opens a set in the viewer, drawn on the list's white rows.
#include "Pictures.h"

namespace {

bool drawEye(const std::filesystem::path& images)
{
    const int width = 120, height = 78;
    const Colour outline { 40, 40, 40, 255 };
    const Colour iris { 46, 125, 91, 255 };
    Canvas c(width, height);
    c.fillEllipse(60, 39, 56, 33, outline);
    c.fillEllipse(60, 39, 49, 27, { 255, 255, 255, 255 });
    c.fillCircle(60, 39, 21, iris);
    c.fillCircle(60, 39, 10, outline);
    c.fillCircle(67, 32, 5, { 255, 255, 255, 230 });
    return c.savePNG((images / "eye.png").string());
}

}

bool drawRulesPictures(const std::filesystem::path& images)
{
    return drawEye(images);
}
