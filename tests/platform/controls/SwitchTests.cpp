/*
 * Checks radios and checkboxes: what a tap changes, who is told, and which picture is shown. The
 * fixture adds switches of 40 by 40 to a given group, because the parent group decides which
 * radios exclude one another. State is read back in two ways, from the control and from the file
 * of its visible image.
 */
#include "ControlsFixture.h"

#include "platform/controls/ControlLook.h"
#include "platform/controls/Switch.h"

#include <string>
#include <vector>

using namespace platform;
using controls_test::ControlsTest;

namespace {

struct SwitchTest : ControlsTest {
    std::shared_ptr<Switch> add(const std::shared_ptr<Group>& group, SwitchStyle style, const std::string& name, double y, bool on = false)
    {
        auto made = Switch::create(runtime, { style, 40, 40, on });
        made->setName(name);
        made->setPosition(50, y);
        group->insert(made);
        return made;
    }
    // The first visible child stands for the state shown. The cast is unchecked, so it relies on
    // the visible children of a switch being images.
    std::string shownFile(const Switch& control) const
    {
        for (const auto& child : control.children())
            if (child->isVisible())
                return std::static_pointer_cast<Image>(child)->file();
        return {};
    }
};

TEST_F(SwitchTest, RadiosAreExclusiveWithinTheirOwnGroup)
{
    // Two groups in the same panel, each starting with one radio on, so a choice leaking from one
    // to the other would show.
    auto top = runtime.display().newGroup(panel);
    auto weekly = runtime.display().newGroup(panel);
    auto opponents = add(top, SwitchStyle::Radio, "opponents", 100, true);
    auto lifetime = add(top, SwitchStyle::Radio, "lifetime", 150);
    auto thisWeek = add(weekly, SwitchStyle::Radio, "this week", 250, true);
    auto lastWeek = add(weekly, SwitchStyle::Radio, "last week", 300);
    std::vector<bool> told;
    lifetime->onRelease = [&](const SwitchEvent& e) { told.push_back(e.isOn); };

    ASSERT_TRUE(driver.tap("lifetime"));
    EXPECT_EQ(told, std::vector<bool> { true });
    EXPECT_FALSE(opponents->isOn());
    EXPECT_TRUE(lifetime->isOn());
    EXPECT_TRUE(thisWeek->isOn()) << "the other group keeps its choice";

    ASSERT_TRUE(driver.tap("last week"));
    EXPECT_FALSE(thisWeek->isOn());
    EXPECT_TRUE(lastWeek->isOn());
    EXPECT_TRUE(lifetime->isOn());

    // Tapping a radio that is already on still calls its handler, with true again, which gives the
    // second entry below.
    ASSERT_TRUE(driver.tap("lifetime"));
    EXPECT_TRUE(lifetime->isOn()) << "a radio that is on stays on";
    EXPECT_EQ(told, (std::vector<bool> { true, true }));

    // Code that turns a radio on also turns off its siblings, just as a tap does, but without
    // calling the handlers.
    opponents->setState(true);
    EXPECT_FALSE(lifetime->isOn());
    EXPECT_EQ(told.size(), 2u) << "setting the state tells no one";
}

TEST_F(SwitchTest, CheckboxTogglesOnReleaseAndShowsItsState)
{
    auto box = add(panel, SwitchStyle::Checkbox, "pineapple", 100, true);
    std::vector<bool> told;
    box->onRelease = [&](const SwitchEvent& e) { told.push_back(e.isOn); };
    EXPECT_EQ(shownFile(*box), "images/control_checkbox_on.png");

    ASSERT_TRUE(driver.tap("pineapple"));
    EXPECT_FALSE(box->isOn());
    EXPECT_EQ(shownFile(*box), "images/control_checkbox_off.png");
    // Begins at the centre of the box, which spans 50 to 90 by 100 to 140, and ends far below it.
    // Had it counted, the next tap would report false and there would be a third entry.
    stroke(70, 120, 70, 400); // lifted away: no change
    ASSERT_TRUE(driver.tap("pineapple"));
    EXPECT_EQ(told, (std::vector<bool> { false, true }));
}

TEST_F(SwitchTest, IosLookTakesEffectForControlsMadeAfterTheSwitch)
{
    auto before = add(panel, SwitchStyle::Checkbox, "before", 100);
    // The look is read when a control is created, so the box made earlier keeps its plain picture
    // although it is still on screen.
    setControlLook(runtime, ControlLook::Ios);
    auto after = add(panel, SwitchStyle::Radio, "after", 200, true);
    EXPECT_EQ(shownFile(*before), "images/control_checkbox_off.png");
    EXPECT_EQ(shownFile(*after), "images/control_radio_ios_on.png");

    // A second driver brings its own runtime, in which the change made above must not be visible.
    TestDriver other;
    EXPECT_EQ(controlLook(other.runtime()), ControlLook::Plain) << "each app instance has its own look";
}

}
