#include "Pictures.h"

#include <fstream>

// Pictures with known pixels for the platform's drawing tests.
bool drawTestPictures(const std::filesystem::path& images)
{
    std::filesystem::path folder = images / "test";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return false;

    // Four 20 x 20 quarters: red, green / blue, white.
    Canvas quad(40, 40);
    quad.fillRect(0, 0, 20, 20, { 255, 0, 0, 255 });
    quad.fillRect(20, 0, 20, 20, { 0, 255, 0, 255 });
    quad.fillRect(0, 20, 20, 20, { 0, 0, 255, 255 });
    quad.fillRect(20, 20, 20, 20, { 255, 255, 255, 255 });

    // An atlas of two 20 x 10 frames side by side: yellow, then magenta.
    Canvas sheet(40, 10);
    sheet.fillRect(0, 0, 20, 10, { 255, 255, 0, 255 });
    sheet.fillRect(20, 0, 20, 10, { 255, 0, 255, 255 });

    // A file that claims to be a picture but is not one.
    std::ofstream broken(folder / "broken.png", std::ios::binary);
    broken << "not a picture";

    return quad.savePNG((folder / "quad.png").string()) && sheet.savePNG((folder / "sheet.png").string())
        && static_cast<bool>(broken);
}
