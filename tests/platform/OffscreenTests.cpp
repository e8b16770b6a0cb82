/*
 * Draws known shapes, images, groups and text without a window and compares single pixels of the
 * result with colours worked out by hand. A TestDriver supplies the runtime, objects are added to
 * its stage, and renderOffscreen turns that stage into a Picture for the checks to read. Later
 * objects are drawn over earlier ones, so the expected colours depend on the order in which the
 * objects are created.
 */
#include "platform/Picture.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Compares red, green and blue but not alpha. The tolerance absorbs rounding: with 2, an expected
// 200 accepts 198 to 202.
void expectColour(const Picture& picture, int x, int y, Colour expected, int tolerance = 2)
{
    Colour c = picture.pixel(x, y);
    EXPECT_NEAR(c.r, expected.r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(c.g, expected.g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(c.b, expected.b, tolerance) << "at " << x << "," << y;
}

TEST(Offscreen, KnownPixelsOfShapesImagesFramesAndAlerts)
{
    TestDriver driver;
    Runtime& rt = driver.runtime();
    auto& d = rt.display();
    rt.setBackground({ 10, 20, 30, 255 });

    auto rect = d.newRect(rt.stage(), 100, 50);
    rect->setReferencePoint(ReferencePoint::TopLeft);
    rect->setPosition(10, 10);
    rect->setFillColour({ 200, 0, 0, 255 });

    auto half = d.newRect(rt.stage(), 100, 50);
    half->setReferencePoint(ReferencePoint::TopLeft);
    half->setPosition(60, 10);
    half->setFillColour({ 0, 0, 200, 255 });
    half->setAlpha(0.5);

    auto image = d.newImage(rt.stage(), "images/test/quad.png", 80, 80);
    image->setReferencePoint(ReferencePoint::TopLeft);
    image->setPosition(200, 200);

    // Frame numbers count from 1, so frame 2 is the right-hand rectangle, drawn at twice its 20 x
    // 10 size.
    auto sheet = d.newImageSheet("images/test/sheet.png", { { 0, 0, 20, 10 }, { 20, 0, 20, 10 } });
    auto frame = d.newImageFrame(rt.stage(), sheet, 2, 40, 20);
    frame->setReferencePoint(ReferencePoint::TopLeft);
    frame->setPosition(400, 400);

    auto circle = d.newCircle(rt.stage(), 30);
    circle->setPosition(500, 100);
    circle->setFillColour({ 0, 255, 0, 255 });

    // This covers the whole stage and comes after the shapes above, so it would lie over them if
    // visibility were ignored.
    auto hidden = d.newRect(rt.stage(), 640, 1136);
    hidden->setReferencePoint(ReferencePoint::TopLeft);
    hidden->setVisible(false);

    // The clip is in the group's own coordinates: with the group at (300, 600) it leaves x 300 to
    // 320 and y 600 to 620 of the 100 x 100 child.
    auto clipped = d.newGroup(rt.stage());
    clipped->setClip(Bounds { 0, 0, 20, 20 });
    clipped->setPosition(300, 600);
    auto big = d.newRect(clipped, 100, 100);
    big->setReferencePoint(ReferencePoint::TopLeft);
    big->setFillColour({ 255, 255, 0, 255 });

    Picture picture = renderOffscreen(rt);
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.width(), 640);
    EXPECT_EQ(picture.height(), 1136);
    expectColour(picture, 5, 5, { 10, 20, 30, 255 });
    expectColour(picture, 30, 30, { 200, 0, 0, 255 });
    expectColour(picture, 80, 30, { 100, 0, 100, 255 }, 3); // half blue over red
    // Half of { 10, 20, 30 } plus half of { 0, 0, 200 } gives { 5, 10, 115 }.
    expectColour(picture, 140, 30, { 5, 10, 115, 255 }, 3); // half blue over the background
    expectColour(picture, 210, 210, { 255, 0, 0, 255 });
    expectColour(picture, 270, 210, { 0, 255, 0, 255 });
    expectColour(picture, 210, 270, { 0, 0, 255, 255 });
    expectColour(picture, 270, 270, { 255, 255, 255, 255 });
    expectColour(picture, 420, 410, { 255, 0, 255, 255 });
    expectColour(picture, 500, 100, { 0, 255, 0, 255 });
    // (527, 127) lies about 38 from the centre at (500, 100), beyond the radius of 30, while the
    // box reaches to 530.
    expectColour(picture, 530 - 3, 130 - 3, { 10, 20, 30, 255 }); // outside the disc, inside its box
    expectColour(picture, 310, 610, { 255, 255, 0, 255 });
    expectColour(picture, 340, 640, { 10, 20, 30, 255 }); // clipped away

    auto file = std::filesystem::temp_directory_path() / "tarrowind-offscreen-test.png";
    ASSERT_TRUE(driver.screenshot(file));
    Picture loaded = Picture::loadPng(file);
    ASSERT_TRUE(loaded.isValid());
    EXPECT_EQ(loaded.width(), 640);
    expectColour(loaded, 270, 210, { 0, 255, 0, 255 });
    std::filesystem::remove(file);

    // An alert is drawn above everything and dims what is below it.
    rt.showAlert("Alert", "Text", { "OK" });
    Picture dimmed = renderOffscreen(rt);
    EXPECT_LT(dimmed.pixel(30, 30).r, 200);
    expectColour(dimmed, 320, 568, { 245, 245, 245, 255 }, 20);
}

TEST(Offscreen, TextIsDrawnInItsColourWhereItWasMeasured)
{
    TestDriver driver;
    Runtime& rt = driver.runtime();
    rt.setBackground(BLACK);
    auto text = rt.display().newText(rt.stage(), { "MMMM", APP_FONT, 60, 0, TextAlign::Left, { 255, 0, 0, 255 } });
    text->setReferencePoint(ReferencePoint::TopLeft);
    text->setPosition(100, 100);
    Picture picture = renderOffscreen(rt);
    int red = 0;
    int outside = 0;
    Bounds box = text->contentBounds();
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x) {
            Colour c = picture.pixel(x, y);
            // On black, this counts the solid parts of the letters and passes over the dim pixels
            // at their smoothed edges.
            if (c.r > 128 && c.g < 50) {
                box.contains(x, y) ? ++red : ++outside;
            }
        }
    // Without this lower bound a picture with no text at all would pass, since it has nothing
    // outside the box either.
    EXPECT_GT(red, 500);
    EXPECT_EQ(outside, 0);
}

}
