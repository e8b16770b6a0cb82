#include "Pictures.h"

bool drawLobbyPictures(const std::filesystem::path&)
{
    return true;
}
