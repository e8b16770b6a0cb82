/*
 * Puts the controls together on one panel, draws them under both looks, and tests the spinner, the
 * scroll view and the script steps for controls. drawPanel builds the whole screen and leaves one
 * button held down, so whoever draws again must first end that touch. It also stores the list and
 * one stepper in the fixture for the script test to inspect. The other tests add just the controls
 * they need.
 */
#include "ControlsFixture.h"
#include "tests/TestArtifacts.h"

#include "platform/Script.h"
#include "platform/controls/ControlLook.h"
#include "platform/controls/ControlSteps.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/ListView.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/Spinner.h"
#include "platform/controls/Stepper.h"
#include "platform/controls/Switch.h"
#include "platform/controls/TextBox.h"
#include "platform/controls/TextField.h"

#include "BuildSettings.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace platform;
using controls_test::ControlsTest;

namespace {

// An empty name gives the directory itself, to which the picture names are added.
std::filesystem::path artifacts()
{
    return testsupport::artifactPath("");
}

struct ControlPanelTest : ControlsTest {
    // Both stay null until drawPanel has run, so a test has to call it before using them.
    std::shared_ptr<Stepper> rounds;
    std::shared_ptr<ListView> list;

    std::shared_ptr<Text> label(const std::string& text, double x, double y)
    {
        auto made = runtime.display().newText(panel, { text, APP_FONT, 22 });
        made->setReferencePoint(ReferencePoint::CenterLeft);
        made->setPosition(x, y);
        return made;
    }
    // Places a control that was made without a parent and hands the same pointer back. As a
    // template it keeps the exact type, so callers can go on to use the control's own methods.
    template <typename T> std::shared_ptr<T> at(std::shared_ptr<T> control, double x, double y)
    {
        control->setPosition(x, y);
        panel->insert(control);
        return control;
    }
    // One of each control, as a screen would lay them out.
    void drawPanel()
    {
        auto background = runtime.display().newRect(panel, 640, 1136);
        background->setAnchor(0, 0);
        at(ImageButton::create(runtime, { "images/button.png", "images/button_over.png", 300, 70, "Submit", APP_FONT, 24 }), 20, 20);
        auto pressed = at(ImageButton::create(runtime, { "images/button.png", "images/button_over.png", 260, 70, "Pressed", APP_FONT, 24 }), 340, 20);
        // There is no matching end, so the button is drawn in its pressed look. The bounds give
        // the place on the stage, where touches are measured.
        touch(TouchPhase::Began, pressed->contentBounds().centerX(), pressed->contentBounds().centerY());
        label("Pineapple", 90, 140);
        at(Switch::create(runtime, { SwitchStyle::Checkbox, 44, 44, true }), 30, 118);
        label("Jokers", 400, 140);
        at(Switch::create(runtime, { SwitchStyle::Checkbox, 44, 44, false }), 340, 118);
        auto radios = runtime.display().newGroup(panel);
        for (int i = 0; i < 2; ++i) {
            // The first radio is on and the second off, at x 30 and 340. Both go into a group of
            // their own, apart from the check boxes.
            auto radio = Switch::create(runtime, { SwitchStyle::Radio, 44, 44, i == 0 });
            radio->setPosition(30 + 310 * i, 178);
            radios->insert(radio);
        }
        label("This Week", 90, 200);
        label("Last Week", 400, 200);
        label("Rounds 10", 30, 270);
        // Starts at 10 in the range 1 to 100. It is kept so that the script test can see the value
        // change.
        rounds = at(Stepper::create(runtime, { 150, 56, 1, 100, 10 }), 220, 242);
        label("Scoop 0", 400, 270);
        at(Stepper::create(runtime, { 90, 56, 0, 100, 0 }), 530, 242);
        auto spinner = at(Spinner::create(runtime), 320, 360);
        spinner->setScale(2, 2);
        spinner->start();
        at(TextField::create(runtime, { .left = 20, .top = 430, .width = 600, .height = 60, .fontSize = 24, .placeholder = "Email" }), 20, 430);
        // Its seven characters must never be readable on the screen; the test looks for seven
        // bullets in their place.
        auto secret = at(TextField::create(runtime, { .width = 600, .height = 60, .fontSize = 24, .text = "hunter2", .isSecure = true }), 20, 505);
        auto box = at(TextBox::create(runtime, { .width = 600, .height = 110, .fontSize = 22,
            .text = "A message long enough to wrap onto a second line of the box." }), 20, 580);
        list = at(ListView::create(runtime, { .width = 600, .height = 240, .rowHeight = 80, .lineColour = BLACK }), 20, 705);
        // Set before the first row is inserted, so that no row can be drawn without it.
        list->onRowRender = [this](const RowRenderEvent& e) {
            // A row inserted without params does not hold a JSON object, and asking such a value
            // for a key would throw. Those rows get an empty text.
            auto text = runtime.display().newText(e.view, { e.row.params.is_object() ? e.row.params.value("label", "") : "", APP_FONT, 22 });
            text->setReferencePoint(ReferencePoint::CenterLeft);
            text->setPosition(12, e.row.height / 2);
        };
        list->insertRow({ .isCategory = true, .params = { { "label", "Top Hand" } } });
        for (const char* row : { "Win", "Scoop", "Rounds" })
            list->insertRow({ .params = { { "label", row } } });
        auto scroll = at(ScrollView::create(runtime, { .width = 600, .height = 150, .backgroundColour = { 235, 240, 245, 255 } }), 20, 965);
        auto about = runtime.display().newText(nullptr, { "Version: 217\nScroll to read the rest.\nThird line\nFourth line\nFifth line", APP_FONT, 22, 560 });
        about->setAnchor(0, 0);
        about->setPosition(10, 10);
        scroll->insert(about);
        // Gives work that depends on time, such as the running spinner, a chance to happen before
        // the picture is taken.
        runtime.advance(240);
        (void)secret;
        (void)box;
    }
};

TEST_F(ControlPanelTest, OneOfEachUnderBothLooks)
{
    for (ControlLook look : { ControlLook::Plain, ControlLook::Ios }) {
        // Clears what the previous round drew, so that the second picture shows one set of
        // controls and not two on top of each other.
        panel->removeAll();
        // The look is chosen before drawPanel, so the controls are created under it.
        setControlLook(runtime, look);
        drawPanel();
        auto file = artifacts() / (look == ControlLook::Ios ? "controls-ios.png" : "controls-plain.png");
        ASSERT_TRUE(driver.screenshot(file));
        EXPECT_TRUE(std::filesystem::file_size(file) > 0);
        EXPECT_TRUE(driver.isShowing("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"));
        EXPECT_FALSE(driver.isShowing("hunter2"));
        // Ends the touch that drawPanel left open, before the next round removes the pressed
        // button.
        touch(TouchPhase::Cancelled, 0, 0);
    }
}

TEST_F(ControlPanelTest, SpinnerTurnsOnlyWhileRunning)
{
    auto spinner = at(Spinner::create(runtime), 320, 500);
    spinner->start();
    driver.advance(400);
    double turned = spinner->angle();
    EXPECT_NE(turned, 0);
    spinner->stop();
    EXPECT_FALSE(spinner->isRunning());
    driver.advance(400);
    // Exact equality: after stop the angle may not move at all.
    EXPECT_EQ(spinner->angle(), turned);
    EXPECT_NEAR(spinner->contentBounds().centerX(), 320, 1) << "x and y name the centre";
    spinner->start();
    spinner->removeSelf();
    // removeSelf takes it off the panel, and this gives up the test's own reference. It was
    // started again just before, so a timer is pending that has to end without stop being called.
    spinner = nullptr;
    driver.advance(400); // a dropped spinner's timer ends itself
    EXPECT_EQ(runtime.timers().count(), 0u);
}

TEST_F(ControlPanelTest, ScrollViewOpensAtTheTopAndScrollsWithinItsContent)
{
    auto view = at(ScrollView::create(runtime, { .width = 600, .height = 400 }), 20, 100);
    auto tall = runtime.display().newRect(nullptr, 500, 900);
    tall->setAnchor(0, 0);
    view->insert(tall);
    auto end = runtime.display().newText(nullptr, { "The end" });
    end->setAnchor(0, 0);
    end->setPosition(10, 980);
    view->insert(end);
    EXPECT_EQ(view->scrollY(), 0);
    // The content ends at the lowest child. The rectangle reaches only 900, while the text begins
    // at 980, so the text decides.
    EXPECT_NEAR(view->contentHeight(), 980 + end->height(), 0.01);
    EXPECT_EQ(view->height(), 400) << "the view reports its window, not its content";
    ASSERT_TRUE(scrollBy(driver, 5000));
    // 5000 is far more than there is to scroll, so the view stops when the end of its content
    // meets its lower edge. With a text 24 high, the content is 1004 and the view stops at 604.
    EXPECT_NEAR(view->scrollY(), view->contentHeight() - 400, 0.01);
    // The view starts at 100 on the stage. With the same text the top is at 100 + 980 - 604 = 476,
    // so the text ends at 500, the view's lower edge.
    EXPECT_NEAR(driver.find("The end")->bounds.top, 100 + 980 - view->scrollY(), 0.01);
}

TEST_F(ControlPanelTest, ScriptStepsScrollPullAndStep)
{
    drawPanel();
    std::vector<std::string> pulls;
    // Twenty more rows of 80 far exceed the list's window of 240, so there is something to scroll.
    // They carry no params.
    for (int i = 0; i < 20; ++i)
        list->insertRow();
    // drawPanel adds the scroll view after the list. Moving the list forward lets the script's
    // scroll and pull reach the one whose pulls are counted.
    list->toFront();
    list->onScroll = [&](const ScrollEvent& e) {
        // Reaching the limit by ordinary scrolling does not count, only a pull past it.
        if (e.phase == ScrollPhase::LimitReached && e.isPull)
            pulls.push_back("pull");
    };
    ScriptRunner runner(driver);
    installControlSteps(runner);
    // Labels may be quoted or not. The sixth line is wrong on purpose: "many" is not a distance.
    std::istringstream script("scroll 300\npull\ntap + \"Rounds 10\"\ntap - Scoop 0\ntap Submit\nscroll many\n");
    std::ostringstream out, err;
    EXPECT_EQ(runner.run(script, "panel.script", out, err), 1);
    // The message must name the script and the faulty line. The counts below show that the lines
    // before it did run.
    EXPECT_NE(err.str().find("panel.script:6"), std::string::npos) << err.str();
    EXPECT_EQ(pulls.size(), 1u);
    // One tap on + takes it from 10 to 11. The step finds the stepper through the label beside it.
    EXPECT_EQ(rounds->value(), 11);
}

}
