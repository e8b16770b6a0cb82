/*
 * Builds small screens on the test driver's stage and checks what its layout check reports: texts
 * that leave the screen or their clip, cover other texts or buttons, or lie badly over or under
 * pictures. Objects are drawn in the order they are added, so the order of calls within a screen
 * decides what covers what. The same check is reached in three ways: as a list of problems, as
 * checkLayout with its message in lastError, and as the script step "layout".
 */
#include "platform/Runtime.h"
#include "platform/Script.h"
#include "platform/TestDriver.h"
#include "platform/controls/ImageButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace platform;

namespace {

// A screen built on an empty stage, and what the check should say of it.
struct Case {
    // Shown with a failure through SCOPED_TRACE, to tell which row of the table it came from.
    const char* what;
    // Runs later, when problemsOf has cleared the stage, and not while the table is being built.
    std::function<void()> build;
    std::string expected; // empty: no problem
};

struct LayoutCheck : ::testing::Test {
    // Declared first, since runtime refers to the object inside it.
    TestDriver driver;
    Runtime& runtime = driver.runtime();

    std::shared_ptr<Text> text(const std::shared_ptr<Group>& parent, const std::string& words, double x, double y)
    {
        TextOptions options;
        options.text = words;
        options.fontSize = 20;
        auto made = runtime.display().newText(parent, options);
        // With the anchor at the top left, x and y are the text's corner, which lets the tests
        // reason about edges directly.
        made->setAnchor(0, 0);
        made->setPosition(x, y);
        return made;
    }
    std::shared_ptr<ImageButton> button(const std::string& label, double x, double y, double width)
    {
        auto made = ImageButton::create(runtime, { "images/button.png", "", width, 50, label, APP_FONT, 24 });
        made->setPosition(x, y);
        // create is given no parent, so the button has to be put on the stage here; it lands on
        // top of what is already there.
        runtime.stage()->insert(made);
        return made;
    }
    // Joins the messages one to a line, so a sound screen gives an empty string and a failed
    // comparison prints them all.
    std::string problems()
    {
        std::string all;
        for (const auto& p : driver.layoutProblems())
            all += p + "\n";
        return all;
    }
    // The problems of the case's screen alone.
    std::string problemsOf(const Case& c)
    {
        // The cases of a table share one stage, so what the last one built is taken off first.
        // Each removal shortens the list, which ends the loop.
        while (runtime.stage()->numChildren() > 0)
            runtime.stage()->children().back()->removeSelf();
        c.build();
        return problems();
    }
};

TEST_F(LayoutCheck, ASoundScreenHasNoProblems)
{
    text(runtime.stage(), "Email", 20, 100);
    text(runtime.stage(), "Password", 20, 140); // the next line, touching
    button("Submit", 20, 200, 200);
    // A count on a badge of its own at the button's corner.
    auto badge = runtime.display().newRoundedRect(runtime.stage(), 40, 30, 4);
    badge->setFillColour({ 200, 0, 0, 255 });
    badge->setPosition(220, 200);
    auto count = text(runtime.stage(), "12", 0, 0);
    // Replaces the helper's corner anchor, so that the count is centred on the badge's own point,
    // (220, 200).
    count->setAnchor(0.5, 0.5);
    count->setPosition(220, 200);
    auto hidden = text(runtime.stage(), "Hidden under the title", 22, 100);
    // If it were visible, it would overlap "Email", which starts at (20, 100).
    hidden->setVisible(false);
    text(runtime.stage(), "Far off screen, as a slid-out panel", 5000, 100);
    // Under a panel drawn over it, a text is not seen.
    text(runtime.stage(), "Under the panel", 20, 500);
    // Drawn after the text at (20, 500) and reaching from (10, 480) to (310, 580), so it hides
    // that text. The next text can then share the space without counting as an overlap.
    auto panel = runtime.display().newRect(runtime.stage(), 300, 100);
    panel->setAnchor(0, 0);
    panel->setPosition(10, 480);
    text(runtime.stage(), "On the panel", 30, 490);
    EXPECT_EQ(problems(), "");
    EXPECT_TRUE(driver.checkLayout());
}

TEST_F(LayoutCheck, NamesEachTextThatLeavesItsPlaceOrCoversAnother)
{
    // Taken from the runtime, so that the first case starts 60 short of the right edge whatever
    // the screen's width.
    double width = runtime.contentSize().width;
    const Case cases[] = {
        { "off the right edge", [&] { text(runtime.stage(), "Zebra Zed the Fortieth", width - 60, 100); },
            "\"Zebra Zed the Fortieth\" runs off the screen's right by" },
        { "off the top", [&] { text(runtime.stage(), "Title", 10, -12); }, "\"Title\" runs off the screen's top by" },
        { "two texts", [&] {
             text(runtime.stage(), "Your account is not finished", 20, 100);
             text(runtime.stage(), "Email", 30, 110);
         },
            "\"Your account is not finished\" overlaps \"Email\" by" },
        { "a text on a button", [&] {
             button("Submit", 20, 200, 200);
             text(runtime.stage(), "Password changed", 150, 210);
         },
            "\"Password changed\" overlaps the button \"Submit\"" },
        { "a text cut by the side of its clip", [&] {
             auto list = runtime.display().newGroup(runtime.stage());
             // The clip is 100 wide and the text starts at 10, so its right part is cut. Only the
             // sides count as a fault; the next test shows that the top and bottom do not.
             list->setClip(Bounds { 0, 0, 100, 400 });
             text(list, "A name far wider than its list", 10, 10);
         },
            "\"A name far wider than its list\" runs off its clip's right by" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string found = problemsOf(c);
        EXPECT_NE(found.find(c.expected), std::string::npos) << found;
        EXPECT_FALSE(driver.checkLayout());
        EXPECT_NE(driver.lastError().find(c.expected), std::string::npos);
    }
}

TEST_F(LayoutCheck, AListMayCutItsRowsTopAndBottomAsItScrolls)
{
    auto list = runtime.display().newGroup(runtime.stage());
    list->setClip(Bounds { 0, 100, 300, 200 });
    // Starts 10 above the clip's upper edge at 100, so the row is cut in half, as happens while
    // scrolling.
    text(list, "Half out at the top", 10, 90);
    text(list, "Wholly scrolled away", 10, 300);
    // Shares its place with the row above, which the clip hides completely, so nothing visible
    // overlaps.
    text(runtime.stage(), "Under the scrolled-away row", 10, 300);
    EXPECT_EQ(problems(), "");
}

TEST_F(LayoutCheck, ATextOnAPictureNeedsItAsItsBackdrop)
{
    // Adds a square picture by its top left corner, above whatever the case has drawn so far. It
    // is returned so that a case can name it.
    auto picture = [&](const char* file, double x, double y, double side) {
        auto made = runtime.display().newImage(runtime.stage(), file, side, side);
        made->setAnchor(0, 0);
        made->setPosition(x, y);
        return made;
    };
    const Case cases[] = {
        { "a number on its chip", [&] {
             picture("images/chip.png", 100, 100, 80);
             text(runtime.stage(), "-12", 115, 120);
         },
            "" },
        { "a count on a badge of its own over an avatar's corner", [&] {
             picture("images/avatar.png", 100, 100, 120);
             // The badge covers 180 to 240 and lies between the avatar and the number, so the
             // number's backdrop is the badge and not the avatar, which ends at 220.
             picture("images/badge.png", 180, 180, 60);
             text(runtime.stage(), "120", 185, 195);
         },
            "" },
        { "a text running off the chip it starts on", [&] {
             picture("images/chip.png", 100, 100, 80);
             // Starts on the chip at 115 but is too long to end before the chip's right edge at
             // 180.
             text(runtime.stage(), "Wilhelmina", 115, 120);
         },
            "\"Wilhelmina\" lies over the picture \"images/chip.png\" by" },
        { "a text partly under a card drawn after it", [&] {
             text(runtime.stage(), "It is Wilhelmina's turn.", 20, 120);
             // A picture with a name is reported by that name instead of by its file.
             picture("images/card.png", 150, 100, 100)->setName("BB");
         },
            "\"It is Wilhelmina's turn.\" lies under the picture named \"BB\" by" },
        { "a text wholly under a card drawn after it", [&] {
             text(runtime.stage(), "QUIT", 110, 130);
             // The card covers 100 to 220 and so hides the whole word. Unlike a text under a plain
             // panel, one hidden by a picture is reported.
             picture("images/card.png", 100, 100, 120);
         },
            "\"QUIT\" lies under the picture \"images/card.png\" by" },
        { "a chip over the edge of a neighbour's number", [&] {
             picture("images/chip.png", 100, 100, 80);
             text(runtime.stage(), "1", 130, 120);
             // Starts at y 130, across the lower part of the "1" placed at 120. The "2x" is drawn
             // afterwards, on its own chip, and is fine.
             picture("images/chip.png", 100, 130, 80);
             text(runtime.stage(), "2x", 125, 150);
         },
            "\"1\" lies under the picture \"images/chip.png\" by" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string found = problemsOf(c);
        // The empty case needs a comparison of its own: find("") succeeds in any string, so the
        // other branch would pass whatever was reported.
        if (c.expected.empty())
            EXPECT_EQ(found, "");
        else
            EXPECT_NE(found.find(c.expected), std::string::npos) << found;
    }
}

TEST_F(LayoutCheck, ButtonLabelsShrinkIntoTheirButton)
{
    auto wide = button("Create Account", 20, 300, 300);
    auto narrow = button("Create Account", 20, 400, 120);
    // Finds the button's text among its children, or null if it has none. The last return spells
    // out the type because a lambda's returns must all agree.
    auto label = [](const std::shared_ptr<ImageButton>& b) {
        for (const auto& child : b->children())
            if (auto t = std::dynamic_pointer_cast<Text>(child))
                return t;
        return std::shared_ptr<Text>();
    };
    EXPECT_EQ(label(wide)->shownFontSize(), 24);
    EXPECT_LT(label(narrow)->shownFontSize(), 24);
    EXPECT_LE(label(narrow)->width(), 120);
    // The label shrinks by font size; its words are neither cut nor changed.
    EXPECT_EQ(narrow->label(), "Create Account");
    EXPECT_EQ(problems(), "");
}

TEST_F(LayoutCheck, TheScriptStepFailsNamingTheTexts)
{
    text(runtime.stage(), "Zebra Zed is the winner.", 20, 100);
    text(runtime.stage(), "+12", 60, 105);
    ScriptRunner runner(driver);
    // One step on the first line, which is why the message starts with "check.txt:1". That name
    // serves the messages only, as the script is read from this stream.
    std::istringstream script("layout\n");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runner.run(script, "check.txt", out, err), 1);
    EXPECT_NE(err.str().find("check.txt:1: the layout of"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("\"Zebra Zed is the winner.\" overlaps \"+12\""), std::string::npos) << err.str();
}

}
