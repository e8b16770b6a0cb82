#include "Pictures.h"

bool drawDeckPictures(const std::filesystem::path&)
{
    return true;
}
