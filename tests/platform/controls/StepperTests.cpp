/*
 * Checks the two-halved plus and minus control: how its value moves within its bounds, what it
 * reports, and how a test step finds the right one beside a label. The fixture places steppers of
 * 120 by 50 at x 400, so the halves meet at x 460. Most input goes through tapStepper, while a raw
 * stroke covers the finger that changes sides.
 */
#include "ControlsFixture.h"

#include "platform/controls/ControlSteps.h"
#include "platform/controls/Stepper.h"

#include <vector>

using namespace platform;
using controls_test::ControlsTest;

namespace {

struct StepperTest : ControlsTest {
    std::shared_ptr<Stepper> add(int minimum, int maximum, int initial, double y = 200)
    {
        auto made = Stepper::create(runtime, { 120, 50, minimum, maximum, initial });
        made->setPosition(400, y);
        panel->insert(made);
        return made;
    }
};

TEST_F(StepperTest, StepsStopAtTheBoundsAndOnlyChangesAreReported)
{
    struct Case {
        int minimum, maximum, initial;
        std::vector<int> taps; // +1 or -1
        int expected;
        std::vector<int> reported;
    };
    // In the first case two minus taps at 1 do nothing and report nothing; the plus then gives 2,
    // the sole report.
    const std::vector<Case> cases {
        { 1, 100, 1, { -1, -1, +1 }, 2, { 2 } },
        { 0, 100, 99, { +1, +1, +1 }, 100, { 100 } },
        { 2, 14, 14, { -1 }, 13, { 13 } },
        { 1, 4, 9, { +1 }, 4, {} }, // initial outside the bounds is clamped
        { 5, 5, 5, { +1, -1 }, 5, {} },
        { 3, 1, 0, { +1 }, 3, {} }, // maximum below minimum: the minimum alone
    };
    for (const auto& c : cases) {
        // Leaves one stepper in the panel for the taps to find.
        panel->removeAll();
        auto stepper = add(c.minimum, c.maximum, c.initial);
        std::vector<int> reported;
        stepper->onPress = [&](const StepperEvent& e) {
            reported.push_back(e.value);
            // The phase is deduced from the starting value, which suits cases moving one way. From
            // 5, taps of +1, +1, -1 would report 6, 7, 6 and the last would wrongly be expected as
            // an increment.
            EXPECT_EQ(e.phase, e.value > c.initial ? StepperPhase::Increment : StepperPhase::Decrement);
        };
        for (int tap : c.taps)
            ASSERT_TRUE(tapStepper(driver, "", tap));
        EXPECT_EQ(stepper->value(), c.expected) << c.minimum << ".." << c.maximum << " from " << c.initial;
        EXPECT_EQ(reported, c.reported) << c.minimum << ".." << c.maximum << " from " << c.initial;
    }
}

TEST_F(StepperTest, TapPlusNearALabelReachesThatStepperOnly)
{
    auto makeLabel = [&](const std::string& text, double y) {
        auto label = runtime.display().newText(panel, { text });
        label->setPosition(100, y);
    };
    // 225 is the middle height of a stepper placed at 200 and 50 high, so label and control share
    // a line, and likewise 325 for the second.
    makeLabel("Rounds", 225);
    makeLabel("Scoop", 325);
    auto rounds = add(1, 100, 10, 200);
    auto scoop = add(0, 100, 3, 300);
    ASSERT_TRUE(tapStepper(driver, "Scoop", +1));
    ASSERT_TRUE(tapStepper(driver, "Rounds", -1));
    EXPECT_EQ(scoop->value(), 4);
    EXPECT_EQ(rounds->value(), 9);
    EXPECT_FALSE(tapStepper(driver, "Nowhere", +1));
}

TEST_F(StepperTest, FingerLiftedOnTheOtherHalfDoesNotStep)
{
    auto stepper = add(0, 10, 5);
    // Pressed at 420 on the left half and lifted at 500 on the right one, so neither half gets
    // both ends of the touch.
    stroke(420, 225, 500, 225);
    EXPECT_EQ(stepper->value(), 5);
    // Values set from code are held to the bounds too: 42 becomes 10.
    stepper->setValue(42);
    EXPECT_EQ(stepper->value(), 10);
}

}
