#include "Pictures.h"

bool drawSidePictures(const std::filesystem::path&)
{
    return true;
}
