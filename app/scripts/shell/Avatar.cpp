/*
 * Turns an avatar id of any JSON type into an image. The id is first brought to one text form,
 * then matched against the atlas index, and getAvatar creates the image for the result. Ids
 * without a match end at the guest picture, so getAvatar needs no error path.
 */
#include "app/scripts/shell/Avatar.h"

#include "app/scripts/shell/AvatarSheet.h"
#include "platform/Display.h"

#include <cmath>
#include <optional>

namespace app {

namespace {

// An id's text as the atlas map reads it; whole numbers are written without a fraction.
std::optional<std::string> idText(const nlohmann::json& id)
{
    if (id.is_string())
        return id.get<std::string>();
    if (id.is_number_integer())
        return id.dump();
    // A JSON number may arrive as 3.0, which becomes "3", while 2.5 gives no text. The finite
    // check and the limit keep the cast to an integer in range.
    if (id.is_number_float()) {
        double value = id.get<double>();
        if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e6)
            return std::to_string(static_cast<long long>(value));
    }
    return std::nullopt;
}

std::vector<platform::FrameRect> frameTable()
{
    std::vector<platform::FrameRect> frames;
    for (const auto& f : AvatarSheet::getSheet().frames)
        frames.push_back({ f.x, f.y, f.width, f.height });
    return frames;
}

}

Avatar::Avatar(platform::Display& display)
    : m_display(display)
    , m_avatarSheet(display.newImageSheet(AvatarSheet::FILE_NAME, frameTable()))
{
}

// The text must match exactly: "03" shows the guest. -1 needs no case of its own, since it is not
// in the index and falls through to the last return.
AvatarPicture Avatar::pictureFor(const nlohmann::json& id)
{
    std::optional<std::string> text = idText(id);
    if (!text)
        return { AvatarPicture::Kind::Guest, 0 };
    if (std::optional<int> frame = AvatarSheet::getFrameIndex(*text))
        return { AvatarPicture::Kind::Frame, *frame };
    if (*text == "-2")
        return { AvatarPicture::Kind::Computer, 0 };
    return { AvatarPicture::Kind::Guest, 0 };
}

std::shared_ptr<platform::Primitive> Avatar::getAvatar(
    const nlohmann::json& id, const std::shared_ptr<platform::Group>& parent) const
{
    AvatarPicture picture = pictureFor(id);
    switch (picture.kind) {
    case AvatarPicture::Kind::Frame:
        // Without a loaded sheet an atlas id still gets a picture, the guest's.
        if (m_avatarSheet)
            return m_display.newImageFrame(parent, m_avatarSheet, picture.frame);
        return m_display.newImage(parent, GUEST_PICTURE);
    case AvatarPicture::Kind::Computer:
        return m_display.newImage(parent, COMPUTER_PICTURE);
    case AvatarPicture::Kind::Guest:
        break;
    }
    return m_display.newImage(parent, GUEST_PICTURE);
}

}
