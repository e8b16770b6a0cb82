/*
 * Checks the path from a card code to the picture on screen. The sheet's table turns a code into a
 * frame number and a rectangle, and DeckImages uses that number to cut the card out of one of two
 * deck images. The tests cover the table's geometry, the objects handed out and, by rendering
 * offscreen and reading one pixel, the drawn result. The joker "RR" has no frame and is a separate
 * image that requests share.
 */
#include "app/scripts/table/DeckImages.h"
#include "app/scripts/table/MobileDeckSheet.h"

#include "platform/Picture.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

#include <set>

using app::DeckImages;
namespace sheet = app::MobileDeckSheet;
using Json = nlohmann::json;

namespace {

// Gives 54 codes: "BB", "EC" and 13 ranks in 4 suits. "RR" is left out because it does not come
// back as an ImageFrame, which the caller casts to.
std::vector<std::string> everyDrawnCode()
{
    std::vector<std::string> codes { "BB", "EC" };
    for (const char* rank : { "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K" }) {
        for (const char* suit : { "C", "D", "H", "S" })
            codes.push_back(std::string(rank) + suit);
    }
    return codes;
}

class DeckImagesTest : public ::testing::Test {
protected:
    platform::Display& display() { return m_driver.runtime().display(); }
    const std::shared_ptr<platform::Group>& stage() { return m_driver.runtime().stage(); }

    // Draws the card alone at its own size in the top-left corner and reads the pixel at its centre.
    platform::Colour centreOf(DeckImages& deck, const std::string& code)
    {
        // Earlier cards would otherwise stay on the stage and could cover the pixel.
        stage()->removeAll();
        auto card = deck.getCard(code, stage());
        card->setReferencePoint(platform::ReferencePoint::TopLeft);
        card->setPosition(0, 0);
        auto picture = platform::renderOffscreen(m_driver.runtime());
        // With the card's corner at 0,0 the middle of a 160 by 246 frame is pixel 80,123.
        return picture.pixel(sheet::FRAME_WIDTH / 2, sheet::FRAME_HEIGHT / 2);
    }

    platform::TestDriver m_driver;
};

}

TEST(MobileDeckSheet, FramesLieOnTheGridInNameOrder)
{
    auto layout = sheet::getSheet();
    ASSERT_EQ(layout.frames.size(), 55u);
    EXPECT_EQ(layout.sheetContentWidth, 2270);
    EXPECT_EQ(layout.sheetContentHeight, 994);
    // Frame numbers start at 1 but the vector at 0, so this is "10C". Its corner is column 13, row
    // 2 counted from zero: 2 + 13 * 162 = 2108 and 2 + 2 * 248 = 498.
    EXPECT_EQ(layout.frames[0].x, 2108);
    EXPECT_EQ(layout.frames[0].y, 498);
    EXPECT_EQ(layout.frames[54].x, 2);
    EXPECT_EQ(layout.frames[54].y, 2);

    struct Case {
        const char* name;
        int frame;
    };
    // Names are sorted as text, so "10C" comes before "2C", digits come before letters, and the
    // queens follow the kings.
    const Case cases[] = { { "10C", 1 }, { "10S", 4 }, { "2C", 5 }, { "9S", 36 }, { "AC", 37 }, { "AS", 40 },
        { "BB", 41 }, { "EC", 42 }, { "JC", 43 }, { "KS", 50 }, { "QC", 51 }, { "QS", 54 }, { "RB", 55 } };
    for (const auto& c : cases)
        EXPECT_EQ(sheet::getFrameIndex(c.name), c.frame) << c.name;
    // Lookup is exact and case-sensitive: a rank without a suit or a lower-case code finds
    // nothing.
    for (const char* unknown : { "RR", "", "1C", "ac", "10" })
        EXPECT_EQ(sheet::getFrameIndex(unknown), std::nullopt) << unknown;

    std::set<std::pair<int, int>> corners;
    for (int number = 1; number <= 55; ++number) {
        const auto& frame = layout.frames[number - 1];
        EXPECT_EQ(sheet::getFrameIndex(sheet::FRAME_NAMES[number - 1]), number);
        EXPECT_EQ(frame.width, 160);
        EXPECT_EQ(frame.height, 246);
        EXPECT_LE(frame.x + frame.width, 2270);
        EXPECT_LE(frame.y + frame.height, 994);
        // Frames of 160 by 246 repeat every 162 and 248 units, which leaves gaps of 2. Together
        // with 55 different corners this proves that no two frames overlap.
        EXPECT_EQ((frame.x - 2) % 162, 0);
        EXPECT_EQ((frame.y - 2) % 248, 0);
        corners.insert({ frame.x, frame.y });
    }
    EXPECT_EQ(corners.size(), 55u);
}

TEST_F(DeckImagesTest, EveryCodeGetsItsFrameFromEitherDeck)
{
    // A preference that was never stored arrives as null and counts as false; just true selects
    // the four-colour deck.
    for (auto [preference, file] : { std::pair { Json(), DeckImages::NORMAL_DECK },
             { Json(false), DeckImages::NORMAL_DECK }, { Json(true), DeckImages::FOUR_COLOR_DECK } }) {
        DeckImages deck(display(), preference);
        EXPECT_EQ(deck.deckFile(), file);
        for (const auto& code : everyDrawnCode()) {
            auto card = std::dynamic_pointer_cast<platform::ImageFrame>(deck.getCard(code, stage()));
            ASSERT_TRUE(card) << code;
            EXPECT_EQ(card->name(), code);
            EXPECT_EQ(card->frame(), sheet::getFrameIndex(code));
            EXPECT_EQ(card->sheet()->file(), file);
            ASSERT_TRUE(card->sheet()->isLoaded()) << file;
            // The loaded image must be as wide as the table assumes, or the frame rectangles would
            // cut in the wrong places.
            EXPECT_EQ(card->sheet()->naturalSize().width, 2270);
            EXPECT_EQ(card->naturalSize().width, 160);
            EXPECT_EQ(card->naturalSize().height, 246);
        }
        deck.cleanup();
    }
}

TEST_F(DeckImagesTest, FramesShowTheRightCard)
{
    // The limits are wide enough for varying shades, yet no colour can meet two of them: green
    // needs blue below 100, for example, while blue needs it above 150.
    auto isRed = [](platform::Colour c) { return c.r > 150 && c.g < 80 && c.b < 80; };
    auto isGreen = [](platform::Colour c) { return c.g > 100 && c.r < 60 && c.b < 100; };
    auto isBlue = [](platform::Colour c) { return c.b > 150 && c.r < 60 && c.g < 120; };
    auto isBlack = [](platform::Colour c) { return c.r < 60 && c.g < 60 && c.b < 60; };
    auto isPaper = [](platform::Colour c) { return c.r > 230 && c.g > 230 && c.b > 230; };

    DeckImages normal(display(), Json());
    EXPECT_TRUE(isRed(centreOf(normal, "AH"))) << "the ace's big heart lies at the centre";
    EXPECT_TRUE(isRed(centreOf(normal, "AD")));
    EXPECT_TRUE(isBlack(centreOf(normal, "AC")));
    EXPECT_TRUE(isPaper(centreOf(normal, "2H"))) << "a two has no centre pip";

    DeckImages fourColor(display(), Json(true));
    EXPECT_TRUE(isGreen(centreOf(fourColor, "AC")));
    EXPECT_TRUE(isBlue(centreOf(fourColor, "AD")));
    EXPECT_TRUE(isRed(centreOf(fourColor, "AH")));
    EXPECT_TRUE(isBlack(centreOf(fourColor, "AS")));
    EXPECT_TRUE(isPaper(centreOf(fourColor, "2C")));
}

TEST_F(DeckImagesTest, EveryCardIsANewPictureButTheJokerIsShared)
{
    DeckImages deck(display(), Json());
    // Ordinary cards must be separate objects, as a display object has one parent and the same
    // code may be wanted twice.
    EXPECT_NE(deck.getCard("AH", stage()), deck.getCard("AH", stage()));
    EXPECT_NE(deck.getCard("EC", stage()), deck.getCard("EC", stage()));

    auto joker = deck.getCard("RR", stage());
    EXPECT_EQ(joker->kind(), platform::ObjectKind::Image);
    EXPECT_EQ(joker->name(), "RR");
    EXPECT_EQ(deck.getCard("RR", stage()), joker);

    auto column = display().newGroup(stage());
    EXPECT_EQ(deck.getCard("RR", column), joker);
    // The shared joker can be in one place at a time, so asking for it with another parent takes
    // it away from the first.
    EXPECT_EQ(joker->parent(), column) << "a second request moves the one joker";

    joker->removeSelf();
    auto fresh = deck.getCard("RR", column);
    EXPECT_NE(fresh, joker) << "a joker taken off the screen is not handed out again";
    EXPECT_EQ(fresh->parent(), column);

    deck.cleanup();
    DeckImages next(display(), Json());
    // The test still holds fresh, so its address cannot be reused and differing pointers really
    // mean a new joker after cleanup().
    EXPECT_NE(next.getCard("RR", stage()), fresh);
}

// An unknown code still yields a visible card, and the log names the code so that the bad data can
// be traced.
TEST_F(DeckImagesTest, ACodeWithoutFrameShowsTheCardBack)
{
    DeckImages deck(display(), Json());
    auto card = std::dynamic_pointer_cast<platform::ImageFrame>(deck.getCard("XQ", stage()));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->frame(), sheet::getFrameIndex("BB"));
    EXPECT_TRUE(m_driver.runtime().log().contains("XQ"));
}
