/*
 * Checks how a JSON value becomes an avatar picture, first as a bare choice of kind and frame,
 * then as real display objects. The choice is made without a running app, while the images need
 * the display that a shell harness supplies. An id that names neither an atlas frame nor the
 * computer ends as the guest picture, so a caller gets something to draw for a malformed id too.
 */
#include "ShellHarness.h"

#include "app/scripts/shell/Avatar.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using Kind = app::AvatarPicture::Kind;

TEST(Avatar, EveryIdOfAnyTypeGetsAPicture)
{
    struct Case {
        json id;
        app::AvatarPicture picture;
    };
    // A number and its text must choose alike: 9 and "9" both give frame 16, and 2.0 counts as 2.
    // Texts have to match exactly, so "03" and " 3" fall to the guest, as do the fraction 2.5 and
    // numbers no integer can hold, such as 1e300 and NaN.
    const Case cases[] = {
        { "1", { Kind::Frame, 1 } },
        { "10", { Kind::Frame, 2 } },
        { "2", { Kind::Frame, 9 } },
        { "9", { Kind::Frame, 16 } },
        { "16", { Kind::Frame, 8 } },
        { 9, { Kind::Frame, 16 } },
        { 16, { Kind::Frame, 8 } },
        { 2.0, { Kind::Frame, 9 } },
        { -1, { Kind::Guest, 0 } },
        { "-1", { Kind::Guest, 0 } },
        { -2, { Kind::Computer, 0 } },
        { "-2", { Kind::Computer, 0 } },
        { -2.0, { Kind::Computer, 0 } },
        { 0, { Kind::Guest, 0 } },
        { "0", { Kind::Guest, 0 } },
        { -3, { Kind::Guest, 0 } },
        { "17", { Kind::Guest, 0 } },
        { 17, { Kind::Guest, 0 } },
        { 2.5, { Kind::Guest, 0 } },
        { "abc", { Kind::Guest, 0 } },
        { "", { Kind::Guest, 0 } },
        { " 3", { Kind::Guest, 0 } },
        { "03", { Kind::Guest, 0 } },
        { nullptr, { Kind::Guest, 0 } },
        { true, { Kind::Guest, 0 } },
        { json::array({ "1" }), { Kind::Guest, 0 } },
        { json::object(), { Kind::Guest, 0 } },
        { 1e300, { Kind::Guest, 0 } },
        { std::numeric_limits<double>::quiet_NaN(), { Kind::Guest, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::Avatar::pictureFor(c.id), c.picture) << c.id.dump();
}

TEST(Avatar, ImagesAreNewEachTimeFromOneAtlas)
{
    shelltest::ShellHarness h;
    app::Avatar avatar(h.runtime().display());
    auto first = std::dynamic_pointer_cast<platform::ImageFrame>(avatar.getAvatar("10"));
    auto second = std::dynamic_pointer_cast<platform::ImageFrame>(avatar.getAvatar("10"));
    ASSERT_TRUE(first && second);
    // The two pointers must differ while their sheets are the same: the atlas is shared between
    // avatars, the display objects are not.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->sheet(), second->sheet());
    EXPECT_EQ(first->frame(), 2);
    EXPECT_TRUE(first->sheet()->isLoaded());
    EXPECT_EQ(first->sheet()->naturalSize().width, 370);
    EXPECT_EQ(first->naturalSize().width, 90);

    auto guest = std::dynamic_pointer_cast<platform::Image>(avatar.getAvatar(-1));
    auto computer = std::dynamic_pointer_cast<platform::Image>(avatar.getAvatar("-2"));
    auto unknown = std::dynamic_pointer_cast<platform::Image>(avatar.getAvatar("17"));
    ASSERT_TRUE(guest && computer && unknown);
    EXPECT_EQ(guest->file(), "images/guest.png");
    EXPECT_EQ(computer->file(), "images/computer.png");
    EXPECT_EQ(unknown->file(), "images/guest.png");
    EXPECT_TRUE(guest->isLoaded());
    EXPECT_TRUE(computer->isLoaded());

    auto group = h.runtime().display().newGroup();
    auto placed = avatar.getAvatar("5", group);
    EXPECT_EQ(placed->parent(), group);
}

}
