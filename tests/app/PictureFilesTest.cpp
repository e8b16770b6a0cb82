// The generated images/ folder against what the app and the platform load: every name there, at its size,
// and the atlases drawn inside their frames.

#include "app/scripts/shell/AvatarSheet.h"
#include "app/scripts/table/MobileDeckSheet.h"

#include "platform/Image.h"
#include "platform/Picture.h"
#include "platform/TestDriver.h"

#include "BuildSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path folderFrom(const char* variable, const char* fallback)
{
    const char* dir = std::getenv(variable);
    return dir ? dir : fallback;
}

fs::path imagesDir() { return folderFrom("TARROWIND_BUILD_DIR", buildsettings::BUILD_DIR) / "images"; }

// Every picture file named in the app's and the platform's sources, and the title-bar action buttons,
// whose file the chrome builds from a short name.
std::set<std::string> picturesTheCodeLoads()
{
    std::set<std::string> names { "add.png", "check.png", "options.png" };
    const std::regex literal(R"(images/([A-Za-z0-9_]+\.(png|jpg)))");
    const fs::path source = folderFrom("TARROWIND_SOURCE_DIR", buildsettings::SOURCE_DIR);
    for (const char* folder : { "app", "platform" }) {
        for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
            auto extension = entry.path().extension();
            if (extension != ".cpp" && extension != ".h")
                continue;
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            const std::string content = text.str();
            for (std::sregex_iterator it(content.begin(), content.end(), literal), end; it != end; ++it)
                names.insert((*it)[1]);
        }
    }
    return names;
}

TEST(PictureFiles, EveryPictureTheCodeLoadsIsDrawnAndNothingElse)
{
    std::set<std::string> wanted = picturesTheCodeLoads();
    std::set<std::string> drawn;
    for (const auto& entry : fs::directory_iterator(imagesDir())) {
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            drawn.insert(entry.path().filename().string());
    }
    ASSERT_GT(wanted.size(), 40u) << "the sources were not found";
    platform::TestDriver driver;
    for (const auto& name : wanted) {
        EXPECT_TRUE(drawn.count(name)) << name << " is loaded but not drawn";
        EXPECT_GT(driver.runtime().display().naturalSize("images/" + name).width, 0) << name << " cannot be read";
    }
    for (const auto& name : drawn)
        EXPECT_TRUE(wanted.count(name)) << name << " is drawn but never loaded";
}

TEST(PictureFiles, SheetsChipsAndHelpPagesHaveTheirSizes)
{
    struct Case {
        const char* name;
        double width, height;
    };
    const Case cases[] = {
        { "mobile_deck.png", 2270, 994 },
        { "four_color_deck.png", 2270, 994 },
        { "avatar.png", 370, 370 },
    };
    for (const auto& c : cases) {
        auto size = platform::pngFileSize(imagesDir() / c.name);
        ASSERT_TRUE(size) << c.name;
        EXPECT_EQ(size->width, c.width) << c.name;
        EXPECT_EQ(size->height, c.height) << c.name;
    }
    // The help pages have their design's shape, 362 by 640, drawn at twice that size to stay sharp on tablets.
    for (const char* page : { "help_misset.png", "help_gameplay.png", "help_royalties.png", "help_listscreen.png", "help_gamescreen.png" }) {
        auto size = platform::pngFileSize(imagesDir() / page);
        ASSERT_TRUE(size) << page;
        EXPECT_EQ(size->width, 2 * 362) << page;
        EXPECT_EQ(size->height, 2 * 640) << page;
    }
    // Chips, avatars and the games list's chat buttons are drawn square; the joker has a card's shape.
    for (const char* chip : { "green_chip2.png", "red_chip2.png", "green_chip.png", "red_chip.png", "standard_chip.png",
             "royalty_chip.png", "punishment_chip.png", "fantasy_land_chip.png", "guest.png", "computer.png", "chat.png",
             "unread_chat.png" }) {
        auto size = platform::pngFileSize(imagesDir() / chip);
        ASSERT_TRUE(size) << chip;
        EXPECT_EQ(size->width, size->height) << chip;
    }
    auto joker = platform::pngFileSize(imagesDir() / "Joker.png");
    ASSERT_TRUE(joker);
    EXPECT_NEAR(joker->width / joker->height, double(app::MobileDeckSheet::FRAME_WIDTH) / app::MobileDeckSheet::FRAME_HEIGHT, 0.01);
}

struct Cell {
    int x, y, width, height;
};

// Nothing of an atlas is drawn outside its frames (a picture off its cell would show there, and be cut
// short inside it), and every frame holds a drawing.
void expectDrawnInsideTheFrames(const std::string& file, const std::vector<Cell>& frames)
{
    auto picture = platform::Picture::loadPng(imagesDir() / file);
    ASSERT_TRUE(picture.isValid()) << file;
    std::vector<bool> inside(size_t(picture.width()) * picture.height(), false);
    for (size_t index = 0; index < frames.size(); ++index) {
        const Cell& f = frames[index];
        bool drawn = false;
        for (int y = f.y; y < f.y + f.height; ++y) {
            for (int x = f.x; x < f.x + f.width; ++x) {
                inside[size_t(y) * picture.width() + x] = true;
                drawn = drawn || picture.pixel(x, y).a > 0;
            }
        }
        EXPECT_TRUE(drawn) << file << " frame " << index + 1 << " is empty";
    }
    int strays = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!inside[size_t(y) * picture.width() + x] && picture.pixel(x, y).a > 0 && strays++ < 3)
                ADD_FAILURE() << file << " is drawn outside its frames at " << x << ", " << y;
        }
    }
}

TEST(PictureFiles, AtlasesAreDrawnInsideTheirFrames)
{
    std::vector<Cell> cards;
    for (const auto& f : app::MobileDeckSheet::getSheet().frames)
        cards.push_back({ f.x, f.y, f.width, f.height });
    expectDrawnInsideTheFrames("mobile_deck.png", cards);
    expectDrawnInsideTheFrames("four_color_deck.png", cards);

    std::vector<Cell> avatars;
    for (const auto& f : app::AvatarSheet::getSheet().frames)
        avatars.push_back({ f.x, f.y, f.width, f.height });
    expectDrawnInsideTheFrames("avatar.png", avatars);
}

}
