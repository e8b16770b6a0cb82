#pragma once
// The display picture of an avatar id: a frame of the avatar atlas, the guest picture or the computer picture.

#include <nlohmann/json.hpp>

#include <memory>

namespace platform {
class Display;
class Group;
class ImageSheet;
class Primitive;
}

namespace app {

inline constexpr const char* GUEST_PICTURE = "images/guest.png";
inline constexpr const char* COMPUTER_PICTURE = "images/computer.png";

struct AvatarPicture {
    enum class Kind { Frame, Guest, Computer };
    Kind kind { Kind::Guest };
    int frame { 0 };
    bool operator==(const AvatarPicture&) const = default;
};

class Avatar {
public:
    explicit Avatar(platform::Display& display);

    // A new image for the id, to be sized and placed by the caller; inserted into `parent` when given.
    std::shared_ptr<platform::Primitive> getAvatar(const nlohmann::json& id,
        const std::shared_ptr<platform::Group>& parent = nullptr) const;

    // Texts "1" to "16", and those numbers, take their frame; -1 is the guest and -2 the computer, as a
    // number or a text; every other id, of any type, shows the guest picture.
    static AvatarPicture pictureFor(const nlohmann::json& id);

private:
    platform::Display& m_display;
    std::shared_ptr<platform::ImageSheet> m_avatarSheet;
};

}
