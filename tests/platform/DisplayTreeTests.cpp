#include "platform/Display.h"
#include "platform/Fonts.h"
#include "platform/Logger.h"

#include <gtest/gtest.h>

#include "BuildSettings.h"

#include <cstdlib>

using namespace platform;

namespace {

std::filesystem::path buildDir()
{
    const char* dir = std::getenv("TARROWIND_BUILD_DIR");
    return dir ? dir : buildsettings::BUILD_DIR;
}

struct DisplayTree : ::testing::Test {
    // Declared before display, because members are initialised in the order of declaration and
    // display's initialiser uses the logger.
    std::shared_ptr<Logger> logger = std::make_shared<Logger>(false);
    Display display { buildDir(), buildsettings::FONT_DIR, logger };

    // Lists the children from back to front, so the last name is the one drawn on top.
    static std::vector<std::string> names(const Group& group)
    {
        std::vector<std::string> out;
        for (const auto& child : group.children())
            out.push_back(child->name());
        return out;
    }
    // Each new rect goes on top of the parent's earlier children, so the order of the calls is the
    // stacking order.
    std::shared_ptr<Rect> named(const std::shared_ptr<Group>& parent, const std::string& name)
    {
        auto rect = display.newRect(parent, 10, 10);
        rect->setName(name);
        return rect;
    }
};

TEST_F(DisplayTree, StackingOrderInsertAtIndexFrontBackRemove)
{
    auto group = display.newGroup();
    auto a = named(group, "a");
    auto b = named(group, "b");
    auto c = named(group, "c");
    EXPECT_EQ(names(*group), (std::vector<std::string> { "a", "b", "c" }));
    a->toFront();
    EXPECT_EQ(names(*group), (std::vector<std::string> { "b", "c", "a" }));
    a->toBack();
    EXPECT_EQ(names(*group), (std::vector<std::string> { "a", "b", "c" }));
    // Created without a parent, so the insert below is its first entry into a tree.
    auto d = Rect::create(1, 1);
    d->setName("d");
    // Indexes count from 0, so 1 puts d between a and b.
    group->insert(1, d);
    EXPECT_EQ(names(*group), (std::vector<std::string> { "a", "d", "b", "c" }));
    group->insert(99, d); // past the end: on top, once
    EXPECT_EQ(names(*group), (std::vector<std::string> { "a", "b", "c", "d" }));
    // Inserting a child the group already holds moves it: c leaves its old place and the others
    // keep their order.
    group->insert(0, c);
    EXPECT_EQ(names(*group), (std::vector<std::string> { "c", "a", "b", "d" }));
    b->removeSelf();
    EXPECT_EQ(names(*group), (std::vector<std::string> { "c", "a", "d" }));
    EXPECT_EQ(b->parent(), nullptr);
    // Removing something that is not a child returns false and leaves a log line, without touching
    // the group.
    EXPECT_FALSE(group->remove(b));
    EXPECT_TRUE(logger->contains("not in this group"));
    b->removeSelf(); // detached already: nothing happens

    // Moving a child to another group takes it out of the first.
    auto other = display.newGroup();
    other->insert(a);
    EXPECT_EQ(names(*group), (std::vector<std::string> { "c", "d" }));
    EXPECT_EQ(a->parent(), other);

    other->insert(other); // a cycle is refused
    EXPECT_TRUE(logger->contains("into itself"));
}

TEST_F(DisplayTree, ContentBoundsFollowScaleAndRotation)
{
    auto group = display.newGroup();
    EXPECT_DOUBLE_EQ(group->width(), 0);
    auto rect = display.newRect(group, 100, 20);
    rect->setPosition(50, 10); // centred: 0..100 x 0..20
    EXPECT_DOUBLE_EQ(group->width(), 100);
    // A quarter turn about the centre (50, 10) swaps the half sizes 50 and 10: x becomes 50 ± 10,
    // or 40 to 60, and y becomes 10 ± 50, or -40 to 60. The comparisons allow a tolerance because
    // the sine and cosine are not exact.
    rect->setRotation(90);
    Bounds b = group->localContentBounds();
    EXPECT_NEAR(b.left, 40, 1e-9);
    EXPECT_NEAR(b.right, 60, 1e-9);
    EXPECT_NEAR(b.top, -40, 1e-9);
    EXPECT_NEAR(b.bottom, 60, 1e-9);
    group->setScale(2, 2);
    group->setPosition(10, 0);
    // The parent's transform is now included: the left edge 40 is doubled and moved by 10 to give
    // 90, and the width 20 doubles to 40.
    Bounds c = rect->contentBounds();
    EXPECT_NEAR(c.left, 90, 1e-9);
    EXPECT_NEAR(c.width(), 40, 1e-9);
}

TEST_F(DisplayTree, TextIsMeasuredFromTheFontFile)
{
    auto one = display.newText(nullptr, { "Hello", APP_FONT, 20 });
    auto bold = display.newText(nullptr, { "Hello", SYSTEM_FONT_BOLD, 20 });
    auto plain = display.newText(nullptr, { "Hello", SYSTEM_FONT, 20 });
    EXPECT_GT(one->width(), 40);
    EXPECT_DOUBLE_EQ(one->width(), bold->width()); // the app font is DejaVu Sans Bold
    EXPECT_LT(plain->width(), bold->width());
    EXPECT_EQ(display.fonts()->fileFor(APP_FONT).filename(), "DejaVuSans-Bold.ttf");

    auto two = display.newText(nullptr, { "Hello\nHello", APP_FONT, 20 });
    ASSERT_EQ(two->lines().size(), 2u);
    EXPECT_DOUBLE_EQ(two->height(), 2 * one->height());
    EXPECT_DOUBLE_EQ(two->width(), one->width());

    // The fourth value is the width to wrap at. The text then reports that width as its own, even
    // where its lines are shorter, so the lines are checked one by one.
    auto wrapped = display.newText(nullptr, { "one two three four five six", SYSTEM_FONT, 20, 120 });
    EXPECT_GT(wrapped->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(wrapped->width(), 120);
    for (double w : wrapped->lineWidths())
        EXPECT_LE(w, 120);

    // An unknown font is measured as SYSTEM_FONT, which is why its width equals that of plain.
    auto unknown = display.newText(nullptr, { "Hello", "No Such Font", 20 });
    EXPECT_DOUBLE_EQ(unknown->width(), plain->width());
    EXPECT_TRUE(logger->contains("unknown font"));

    // The width must follow the new words. The bold text still says "Hello" and had the same width
    // as this one, so it stands for the width before the change.
    one->setText("Hello, world");
    EXPECT_GT(one->width(), bold->width());
}

TEST_F(DisplayTree, MissingFontFolderLogsAndStillMeasures)
{
    // Only the font folder differs from the fixture's display, and both write to the same logger.
    Display broken { buildDir(), "/nonexistent-fonts", logger };
    auto text = broken.newText(nullptr, { "abc", APP_FONT, 10 });
    EXPECT_GT(text->width(), 0);
    EXPECT_TRUE(logger->contains("cannot be opened"));
}

TEST_F(DisplayTree, ImagesKnowTheirNaturalSize)
{
    auto natural = display.newImage(nullptr, "images/test/quad.png");
    EXPECT_TRUE(natural->isLoaded());
    EXPECT_DOUBLE_EQ(natural->width(), 40);
    // The size asked for sets the shown size only; the natural size still comes from the file.
    auto sized = display.newImage(nullptr, "images/test/quad.png", 100, 60);
    EXPECT_DOUBLE_EQ(sized->width(), 100);
    EXPECT_DOUBLE_EQ(sized->naturalSize().width, 40);

    // A picture that fails to load is still an object that can be used, marked as not loaded, and
    // the log names the file.
    for (const char* bad : { "images/test/missing.png", "images/test/broken.png" }) {
        auto image = display.newImage(nullptr, bad, 10, 10);
        EXPECT_FALSE(image->isLoaded()) << bad;
        EXPECT_TRUE(logger->contains(bad));
    }

    auto sheet = display.newImageSheet("images/test/sheet.png", { { 0, 0, 20, 10 }, { 20, 0, 20, 10 } });
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->frameCount(), 2u);
    // Frames are numbered from 1, so 2 is the last of the two. Frame 3 gives an object of zero
    // width rather than null.
    auto frame = display.newImageFrame(nullptr, sheet, 2);
    EXPECT_DOUBLE_EQ(frame->width(), 20);
    EXPECT_DOUBLE_EQ(frame->height(), 10);
    auto none = display.newImageFrame(nullptr, sheet, 3);
    EXPECT_DOUBLE_EQ(none->width(), 0);
    EXPECT_TRUE(logger->contains("has no frame 3"));
    // A sheet without frames is refused with null, even though its picture exists.
    EXPECT_EQ(display.newImageSheet("images/test/sheet.png", {}), nullptr);
}

}
