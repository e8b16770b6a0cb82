/*
 * Drives a list of fixed-height rows through simulated taps, drags and programmed scrolls, and
 * checks which rows get drawn, which touch goes to whom and how scrolling ends at the limits.
 * Handlers attached when the list is made turn its events into short strings in vectors on the
 * fixture, so a test compares a whole sequence at once. A typical test sets a render handler
 * first, then fills the list, then acts through the driver or raw strokes and reads both the logs
 * and the list's own state.
 */
#include "ControlsFixture.h"

#include "platform/controls/ControlSteps.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Stepper.h"
#include "platform/controls/Switch.h"

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace platform;
using controls_test::ControlsTest;

namespace {

// With rows of 80 in a view of 800, ten rows fit exactly. Touch points are computed from these:
// TOP + ROW + 40 is y 220, 120 below the list's top, so the middle of row 1.
constexpr double TOP = 100;
constexpr double HEIGHT = 800;
constexpr double ROW = 80;

struct ListViewTest : ControlsTest {
    // This initializer runs before the vectors below are constructed. That works because the
    // handlers set in make just capture this; they must not fire before the fixture is complete.
    std::shared_ptr<ListView> list = make({});
    std::vector<size_t> rendered;
    std::vector<std::string> touches;
    std::vector<std::string> scrolls;

    // The geometry is overwritten whatever the caller passes, so the coordinates in the tests hold
    // for any options. The list also goes into the panel here.
    std::shared_ptr<ListView> make(ListViewOptions options)
    {
        options.top = TOP;
        options.width = 640;
        options.height = HEIGHT;
        options.rowHeight = ROW;
        auto made = ListView::create(runtime, options);
        panel->insert(made);
        made->onRowTouch = [this](const RowTouchEvent& e) {
            touches.push_back(std::string(rowTouchPhaseName(e.phase)) + " " + std::to_string(e.index));
        };
        made->onScroll = [this](const ScrollEvent& e) {
            std::string line = scrollPhaseName(e.phase);
            if (e.phase == ScrollPhase::LimitReached)
                line += std::string(" ") + scrollDirectionName(e.direction) + (e.isPull ? " pull" : "");
            // Moved events are left out of the log, so the expected sequences don't depend on how
            // many steps a stroke is split into.
            if (e.phase != ScrollPhase::Moved)
                scrolls.push_back(line);
        };
        return made;
    }
    void fill(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            list->insertRow({ .params = { { "label", "Row " + std::to_string(i) } } });
    }
    std::set<size_t> drawnRows() const
    {
        // A row without a view counts as not drawn, which makes the set of indices the exact
        // window the list keeps alive.
        std::set<size_t> drawn;
        for (size_t i = 0; i < list->numRows(); ++i)
            if (list->rowView(i))
                drawn.insert(i);
        return drawn;
    }
};

TEST_F(ListViewTest, TwoHundredRowsDrawOnlyWhatIsInViewAndAgainWhenBack)
{
    // The owner keeps each row's switch state; the list draws it anew from there.
    std::map<size_t, bool> chosen;
    list->onRowRender = [&](const RowRenderEvent& e) {
        rendered.push_back(e.index);
        runtime.display().newText(e.view, { e.row.params["label"].get<std::string>() })->setPosition(100, ROW / 2);
        // Reading chosen with [] inserts false for a row met for the first time, so a fresh box
        // starts off and a redrawn one gets its kept state back.
        auto box = Switch::create(runtime, { SwitchStyle::Checkbox, 40, 40, chosen[e.index] });
        box->setName("box " + std::to_string(e.index));
        box->setPosition(500, 20);
        // The index is copied into the handler because the render event is a parameter of the
        // outer call and may be gone when the box is released.
        box->onRelease = [&chosen, index = e.index](const SwitchEvent& s) { chosen[index] = s.isOn; };
        e.view->insert(box);
    };
    fill(200);
    // Filling 200 rows calls the render handler ten times: 800 / 80.
    EXPECT_EQ(rendered.size(), 10u);
    EXPECT_EQ(drawnRows(), (std::set<size_t> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_TRUE(driver.isShowing("Row 9"));
    EXPECT_FALSE(driver.isShowing("Row 10"));
    EXPECT_EQ(list->contentHeight(), 200 * ROW);

    ASSERT_TRUE(driver.tap("box 1"));
    EXPECT_TRUE(chosen[1]);
    // 40 * 80 = 3200 puts row 40 at the top edge, so 40 to 49 fill the view and the box of row 1
    // no longer exists.
    ASSERT_TRUE(scrollBy(driver, 40 * ROW));
    EXPECT_DOUBLE_EQ(list->scrollY(), 40 * ROW);
    EXPECT_EQ(drawnRows(), (std::set<size_t> { 40, 41, 42, 43, 44, 45, 46, 47, 48, 49 }));
    EXPECT_FALSE(driver.find("box 1"));

    // Emptied so that what follows can come from the way back alone, not from the first drawing of
    // row 1.
    rendered.clear();
    ASSERT_TRUE(scrollBy(driver, -40 * ROW));
    EXPECT_NE(std::find(rendered.begin(), rendered.end(), 1u), rendered.end()) << "row 1 is drawn again";
    auto box = std::dynamic_pointer_cast<Switch>(driver.find("box 1")->object);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isOn());
    // Box 2 was not tapped; it guards against the state of one row turning up in another.
    EXPECT_FALSE(std::dynamic_pointer_cast<Switch>(driver.find("box 2")->object)->isOn());
}

TEST_F(ListViewTest, TapOnAButtonInARowGoesToTheButtonNotTheRow)
{
    int pressed = 0;
    list->onRowRender = [&](const RowRenderEvent& e) {
        auto button = ImageButton::create(runtime, { "images/button.png", "", 120, 50, "Accept " + std::to_string(e.index) });
        button->setPosition(400, 15);
        button->onRelease = [&](const ButtonEvent&) { ++pressed; };
        e.view->insert(button);
    };
    fill(3);
    ASSERT_TRUE(driver.tap("Accept 1"));
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(touches.empty());

    // x 100 lies left of the button placed at 400, so here the row itself takes the touch and
    // reports all three phases.
    ASSERT_TRUE(driver.tapAt(100, TOP + ROW + 40));
    EXPECT_EQ(touches, (std::vector<std::string> { "press 1", "release 1", "tap 1" }));
}

TEST_F(ListViewTest, DragScrollsAndCancelsTheRowTouchEvenFromAControlInside)
{
    list->onRowRender = [&](const RowRenderEvent& e) {
        auto stepper = Stepper::create(runtime, { 120, 50, 0, 10, 5 });
        stepper->setPosition(450, 15);
        e.view->insert(stepper);
    };
    fill(50);
    // The stroke starts 500 below the list's top, and 500 / 80 is 6.25, hence row 6. It goes up by
    // 300, and the offset grows by the same amount.
    stroke(100, TOP + 500, 100, TOP + 200);
    EXPECT_EQ(touches, (std::vector<std::string> { "press 6", "cancel 6" }));
    EXPECT_DOUBLE_EQ(list->scrollY(), 300);
    EXPECT_EQ(scrolls, (std::vector<std::string> { "began", "ended" }));

    // The render handler adds the stepper last, after what the list itself puts in the row, so it
    // is the last child.
    auto stepper = std::dynamic_pointer_cast<Stepper>(list->rowView(5)->child(list->rowView(5)->numChildren() - 1));
    ASSERT_TRUE(stepper);
    // Taken after the first drag, since the stepper moved with its row: row 5 now begins at 400 -
    // 300 = 100 below the list's top.
    Bounds plus = stepper->contentBounds();
    stroke(plus.right - 10, plus.centerY(), plus.right - 10, plus.centerY() - 200);
    EXPECT_EQ(stepper->value(), 5) << "a drag that began on the stepper scrolls instead";
    EXPECT_DOUBLE_EQ(list->scrollY(), 500);
}

TEST_F(ListViewTest, PullPastTheTopIsReportedOnceAndAShortOneIsOnlyALimit)
{
    fill(30);
    ASSERT_TRUE(pullPastTop(driver));
    EXPECT_EQ(scrolls, (std::vector<std::string> { "began", "ended", "limit reached down pull" }));
    EXPECT_DOUBLE_EQ(list->scrollY(), 0);
    // The pull may or may not have pressed a row on its way, but if it did, the last word must be
    // a cancel and not a tap. rfind at position 0 tests for a prefix.
    EXPECT_TRUE(touches.empty() || touches.back().rfind("cancel", 0) == 0);

    scrolls.clear();
    // Long enough to pass the tap slop and count as a scroll, too short to count as a pull, so the
    // limit comes without the pull mark.
    stroke(100, TOP + 100, 100, TOP + 100 + 2 * TAP_SLOP + 10);
    EXPECT_EQ(scrolls, (std::vector<std::string> { "began", "ended", "limit reached down" }));

    scrolls.clear();
    // 8000 is asked for, but the offset stops at 30 * 80 - 800 = 1600. Just the last entry is
    // compared, so the number of strokes used doesn't matter.
    ASSERT_TRUE(scrollBy(driver, 100 * ROW));
    EXPECT_EQ(scrolls.back(), "limit reached up");
    EXPECT_DOUBLE_EQ(list->scrollY(), 30 * ROW - HEIGHT);
}

TEST_F(ListViewTest, PressShowsOnlyAfterTheDelayInThePressedColour)
{
    // The fixture's own list has to go first, or two lists would lie at the same place. The member
    // is then replaced, so fill and the handlers work on the new one.
    panel->removeAll();
    list = make({ .overColour = Colour { 10, 20, 30, 255 }, .pressDelayMs = 5 });
    fill(3);
    touch(TouchPhase::Began, 100, TOP + 40);
    EXPECT_TRUE(touches.empty());
    auto face = list->rowView(0)->child(0);
    EXPECT_EQ(face->fillColour(), WHITE);
    // 20 ms exceed the delay of 5 ms. Up to this point the finger is down but neither the event
    // nor the colour shows it.
    driver.advance(20);
    EXPECT_EQ(touches, (std::vector<std::string> { "press 0" }));
    EXPECT_EQ(face->fillColour(), (Colour { 10, 20, 30, 255 }));
    touch(TouchPhase::Ended, 100, TOP + 40);
    EXPECT_EQ(face->fillColour(), WHITE);
    EXPECT_EQ(touches, (std::vector<std::string> { "press 0", "release 0", "tap 0" }));
}

TEST_F(ListViewTest, EmptyListsBadIndicesAndRebuildsStayUsable)
{
    ASSERT_TRUE(driver.tapAt(100, TOP + 40));
    ASSERT_TRUE(scrollBy(driver, 300));
    EXPECT_TRUE(touches.empty());
    EXPECT_EQ(list->row(0), nullptr);
    EXPECT_EQ(list->rowView(7), nullptr);

    // An owner that empties the list while a row is touched, as a screen rebuilding on a tap does.
    list->onRowTouch = [&](const RowTouchEvent& e) {
        touches.push_back(rowTouchPhaseName(e.phase));
        if (e.phase == RowTouchPhase::Release) {
            // The touched row disappears in the middle of its own gesture. The list must still
            // finish with the tap phase and end up with the two new rows, not the five old ones.
            list->deleteAllRows();
            fill(2);
        }
    };
    // A height of -5 can't be used, so the row takes the list's row height. As row 0 it pushes the
    // four filled rows to indices 1 to 4.
    list->insertRow({ .rowHeight = -5, .isCategory = true });
    fill(4);
    EXPECT_EQ(list->row(0)->height, ROW);
    ASSERT_TRUE(driver.tapAt(100, TOP + 40));
    EXPECT_TRUE(touches.empty()) << "category rows take no touch";
    ASSERT_TRUE(driver.tapAt(100, TOP + ROW + 40));
    EXPECT_EQ(touches, (std::vector<std::string> { "press", "release", "tap" }));
    EXPECT_EQ(list->numRows(), 2u);
    EXPECT_EQ(drawnRows(), (std::set<size_t> { 0, 1 }));
}

}
