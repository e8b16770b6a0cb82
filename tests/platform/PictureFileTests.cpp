// A picture's size from its PNG header, and each picture decoded once for every renderer.

#include "platform/Image.h"

#include "BuildSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {
namespace {

// The environment variable wins over the path built into the program, so the tests can run against
// another build folder.
std::filesystem::path buildDir()
{
    const char* dir = std::getenv("TARROWIND_BUILD_DIR");
    return dir ? dir : buildsettings::BUILD_DIR;
}

// The signature and an IHDR chunk's start for a picture of the given size.
std::string header(std::uint32_t width, std::uint32_t height)
{
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // The 16 bytes are 8 of signature, 4 of chunk length and 4 of chunk name.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Width then height, highest byte first: 2270 becomes 00 00 08 DE. The result is 24 bytes
    // long.
    for (std::uint32_t side : { width, height })
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((side >> shift) & 0xff);
    return bytes;
}

TEST(PictureFile, TheHeaderGivesTheSizeAndAnythingElseGivesNone)
{
    struct Case {
        std::string name;
        std::string bytes;
        std::optional<Size> size;
    };
    const std::string card = header(2270, 994);
    std::string notIhdr = card;
    notIhdr[12] = 'X';
    std::string badSignature = card;
    badSignature[1] = 'p';
    // The cases sit on the limits: 24 bytes are enough and 23 are not, a side may be 0x7fffffff
    // but not 0x80000000, and zero is refused for either side. The damaged headers differ from the
    // good one in a single byte.
    const std::vector<Case> cases {
        { "a card atlas", card + std::string(100, '\0'), Size { 2270, 994 } },
        { "exactly the header", card, Size { 2270, 994 } },
        { "the largest side", header(0x7fffffff, 1), Size { 2147483647.0, 1 } },
        { "cut short", card.substr(0, 23), std::nullopt },
        { "empty", "", std::nullopt },
        { "another signature", badSignature, std::nullopt },
        { "no IHDR first", notIhdr, std::nullopt },
        { "no width", header(0, 10), std::nullopt },
        { "no height", header(10, 0), std::nullopt },
        { "a side past the format's limit", header(0x80000000u, 10), std::nullopt },
        { "text", "not a picture, but long enough to be read", std::nullopt },
    };
    for (const Case& c : cases) {
        const std::optional<Size> size = pngHeaderSize(c.bytes);
        // Stopping here on a mismatch keeps the checks below from reading an expected size that is
        // absent.
        ASSERT_EQ(size.has_value(), c.size.has_value()) << c.name;
        if (size) {
            EXPECT_DOUBLE_EQ(size->width, c.size->width) << c.name;
            EXPECT_DOUBLE_EQ(size->height, c.size->height) << c.name;
        }
    }
}

TEST(PictureFile, FilesAreReadUpToTheirHeaderAndDecodedOnce)
{
    const std::filesystem::path folder = buildDir() / "images" / "test";
    const std::optional<Size> quad = pngFileSize(folder / "quad.png");
    ASSERT_TRUE(quad);
    EXPECT_DOUBLE_EQ(quad->width, 40);
    EXPECT_DOUBLE_EQ(quad->height, 40);
    EXPECT_FALSE(pngFileSize(folder / "broken.png"));
    EXPECT_FALSE(pngFileSize(folder / "missing.png"));

    const auto picture = decodedPicture(folder / "quad.png");
    ASSERT_TRUE(picture);
    // The first result is still held during the second call, so this says nothing about how long a
    // picture stays shared once its last user lets go.
    EXPECT_EQ(decodedPicture(folder / "quad.png"), picture) << "decoded once, then shared";
    // A damaged file and an absent one both give an empty result rather than an exception.
    EXPECT_FALSE(decodedPicture(folder / "broken.png"));
    EXPECT_FALSE(decodedPicture(folder / "missing.png"));
}

}
}
