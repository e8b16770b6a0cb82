#include "Pictures.h"

bool drawControlPictures(const std::filesystem::path&)
{
    return true;
}
