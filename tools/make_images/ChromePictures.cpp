#include "Pictures.h"

bool drawChromePictures(const std::filesystem::path&)
{
    return true;
}
