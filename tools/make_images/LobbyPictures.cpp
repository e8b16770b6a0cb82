#include "Pictures.h"

// The games list's chat buttons, chat.png and unread_chat.png, are the chat's bubbles (SidePictures.cpp).
bool drawLobbyPictures(const std::filesystem::path&)
{
    return true;
}
