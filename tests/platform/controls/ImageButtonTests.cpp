/*
 * Checks an image button's callbacks and its two faces while a finger presses, slides off, returns
 * and lifts. The fixture puts one button on the panel and records each callback as a word in a
 * list, so tests can compare the order. Which face is up is found by looking for the visible image
 * among the button's children.
 */
#include "ControlsFixture.h"

#include "platform/controls/ImageButton.h"

#include <string>
#include <vector>

using namespace platform;
using controls_test::ControlsTest;

namespace {

struct ImageButtonTest : ControlsTest {
    // Has to be declared before button, whose initialiser calls make: the handlers set there write
    // to this list.
    std::vector<std::string> heard;
    std::shared_ptr<ImageButton> button = make();

    std::shared_ptr<ImageButton> make()
    {
        // 200 by 60 at (100, 300), so it covers x 100 to 300 and y 300 to 360. The label is black,
        // and white while pressed.
        auto made = ImageButton::create(runtime,
            { "images/button.png", "images/button_over.png", 200, 60, "Submit", APP_FONT, 20, BLACK, WHITE });
        made->setPosition(100, 300);
        panel->insert(made);
        made->onPress = [this](const ButtonEvent&) { heard.push_back("press"); };
        made->onRelease = [this](const ButtonEvent&) { heard.push_back("release"); };
        made->onEvent = [this](const ButtonEvent& e) { heard.push_back(e.phase == ButtonPhase::Press ? "event press" : "event release"); };
        return made;
    }
    // Gives null when no image is visible. shownFile uses the result without a check, so it may be
    // called only while a face is shown.
    std::shared_ptr<DisplayObject> shownFace() const
    {
        for (const auto& child : button->children())
            if (child->kind() == ObjectKind::Image && child->isVisible())
                return child;
        return nullptr;
    }
    std::string shownFile() const { return std::static_pointer_cast<Image>(shownFace())->file(); }
};

TEST_F(ImageButtonTest, TapOnLabelPressesAndReleases)
{
    ASSERT_TRUE(driver.tap("Submit"));
    // For each phase the specific handler runs before the general one.
    EXPECT_EQ(heard, (std::vector<std::string> { "press", "event press", "release", "event release" }));
    EXPECT_EQ(shownFile(), "images/button.png");
    EXPECT_EQ(button->contentBounds().left, 100);
    EXPECT_EQ(button->contentBounds().right, 300);
}

TEST_F(ImageButtonTest, PressedLookFollowsTheFingerAndReleaseOutsideDoesNothing)
{
    touch(TouchPhase::Began, 150, 330);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(shownFile(), "images/button_over.png");
    EXPECT_EQ(driver.find("Submit")->colour, WHITE);

    // 140 pixels below the lower edge. The pressed look goes, but the touch still belongs to the
    // button.
    touch(TouchPhase::Moved, 150, 500);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(shownFile(), "images/button.png");
    // Back inside, the button looks pressed again, yet the list below holds just one press:
    // sliding in and out tells the handlers nothing.
    touch(TouchPhase::Moved, 160, 320);
    EXPECT_TRUE(button->isPressed());
    touch(TouchPhase::Moved, 150, 500);
    touch(TouchPhase::Ended, 150, 500);

    EXPECT_EQ(heard, (std::vector<std::string> { "press", "event press" }));
    EXPECT_FALSE(button->isPressed());
}

TEST_F(ImageButtonTest, HandlerMayRemoveTheButton)
{
    // Captures the fixture, not the button. It drops both the panel's reference and the fixture's
    // while the button is still handling the touch, and the tap must finish all the same.
    button->onRelease = [this](const ButtonEvent&) { button->removeSelf(); button = nullptr; };
    ASSERT_TRUE(driver.tap("Submit"));
    EXPECT_FALSE(driver.find("Submit"));
}

}
