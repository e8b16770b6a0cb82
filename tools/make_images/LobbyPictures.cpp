// The games list's chat buttons: a speech bubble at rest, and a red one that carries the unread count.
#include "Pictures.h"

namespace {

constexpr int SIDE = 64;

void bubble(Canvas& c, Colour rim, Colour face)
{
    c.fillRoundedRect(2, 4, SIDE - 4, SIDE - 20, 14, rim);
    c.fillTriangle(14, SIDE - 20, 30, SIDE - 20, 10, SIDE - 4, rim);
    c.fillRoundedRect(6, 8, SIDE - 12, SIDE - 28, 11, face);
    c.fillTriangle(17, SIDE - 24, 27, SIDE - 24, 14, SIDE - 10, face);
}

bool drawChat(const std::filesystem::path& images)
{
    Canvas c(SIDE, SIDE);
    bubble(c, { 40, 70, 110, 255 }, { 235, 242, 252, 255 });
    const Colour dot { 40, 70, 110, 255 };
    for (int i = 0; i < 3; ++i)
        c.fillCircle(20 + 12 * i, 22, 4, dot);
    return c.savePNG((images / "chat.png").string());
}

// Left plain: the screen writes the count on it.
bool drawUnreadChat(const std::filesystem::path& images)
{
    Canvas c(SIDE, SIDE);
    bubble(c, { 130, 10, 10, 255 }, { 220, 30, 30, 255 });
    return c.savePNG((images / "unread_chat.png").string());
}

}

bool drawLobbyPictures(const std::filesystem::path& images)
{
    return drawChat(images) && drawUnreadChat(images);
}
