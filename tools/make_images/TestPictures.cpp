#include "Pictures.h"

bool drawTestPictures(const std::filesystem::path&)
{
    return true;
}
