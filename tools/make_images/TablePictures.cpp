#include "Pictures.h"

bool drawTablePictures(const std::filesystem::path&)
{
    return true;
}
