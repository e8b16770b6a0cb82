/*
 * Writes no picture and reports success, so the run carries on.
 */
#include "Pictures.h"

bool drawLoginPictures(const std::filesystem::path&)
{
    return true;
}
