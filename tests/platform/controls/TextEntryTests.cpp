/*
 * Types into single-line fields and multi-line boxes and checks the text kept, the text drawn and
 * the order of edit events. The fixture's handler writes the events of all entries into one list,
 * so the order between two fields can be compared as well. Keys are queued in the runtime and
 * handed on by running it once, which means they land in whatever has the focus.
 */
#include "ControlsFixture.h"

#include "platform/controls/TextBox.h"
#include "platform/controls/TextField.h"

#include <string>
#include <vector>

using namespace platform;
using controls_test::ControlsTest;

namespace {

struct TextEntryTest : ControlsTest {
    std::vector<std::string> heard;

    template <typename T> std::shared_ptr<T> add(TextInputOptions options)
    {
        auto made = T::create(runtime, options);
        panel->insert(made);
        made->onUserInput = [this](const TextEditEvent& e) {
            // The text is added for editing events alone; began, ended and submitted stand by
            // themselves.
            heard.push_back(std::string(editPhaseName(e.phase)) + (e.phase == EditPhase::Editing ? " " + e.text : ""));
        };
        return made;
    }
    void key(TextInputKind kind, const std::string& text = {})
    {
        runtime.queueTextInput({ kind, text });
        // One pass delivers the queued key, so the caller can check its effect right after.
        runtime.runOnce();
    }
};

TEST_F(TextEntryTest, SecureFieldKeepsTheTextWhileDotsAreDrawnAndReturnSubmits)
{
    auto label = runtime.display().newText(panel, { "Password" });
    label->setPosition(60, 200);
    auto password = add<TextField>({ .left = 10, .top = 230, .width = 620, .height = 60, .fontSize = 24, .isSecure = true });
    // The accented letter is written as its two UTF-8 bytes, so the text has seven bytes but six
    // characters, and six dots are expected. The hex escape ends at t because t is not a hex
    // digit; a letter from a to f there would be swallowed.
    ASSERT_TRUE(driver.type("Password", "s3cr\xC3\xA9t"));
    EXPECT_EQ(password->text(), "s3cr\xC3\xA9t");
    EXPECT_FALSE(driver.isShowing("s3cr\xC3\xA9t"));
    EXPECT_TRUE(driver.isShowing("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"));
    EXPECT_TRUE(runtime.isKeyboardShown());

    key(TextInputKind::Backspace);
    key(TextInputKind::Backspace); // a two-byte character goes whole
    key(TextInputKind::Text, "!");
    key(TextInputKind::Submit);
    EXPECT_EQ(password->text(), "s3cr!");
    // The typed word arrives as one edit, not one for each letter. Submitting leaves the field in
    // focus: the end is reported when the keyboard is dismissed.
    EXPECT_EQ(heard, (std::vector<std::string> { "began", "editing s3cr\xC3\xA9t", "editing s3cr\xC3\xA9", "editing s3cr", "editing s3cr!", "submitted" }));

    dismissKeyboard(runtime);
    EXPECT_FALSE(runtime.isKeyboardShown());
    EXPECT_EQ(heard.back(), "ended");
}

TEST_F(TextEntryTest, TappingAnotherFieldEndsTheFirstAndPlaceholdersFindFields)
{
    auto email = add<TextField>({ .left = 10, .top = 100, .width = 620, .height = 60, .placeholder = "E-mail" });
    auto alias = add<TextField>({ .left = 10, .top = 200, .width = 620, .height = 60, .placeholder = "Alias" });
    EXPECT_TRUE(driver.isShowing("E-mail"));
    ASSERT_TRUE(driver.type("E-mail", "a@b.cd"));
    // The driver still finds a hidden element, so visibility is tested and not absence.
    EXPECT_FALSE(driver.find("E-mail")->isVisible) << "the placeholder goes once there is text";
    ASSERT_TRUE(driver.tapAt(300, 230));
    EXPECT_TRUE(alias->isFocused());
    EXPECT_FALSE(email->isFocused());
    // The first field has to end before the second begins, so a handler that saves on end runs
    // before the next edit starts.
    EXPECT_EQ(heard, (std::vector<std::string> { "began", "editing a@b.cd", "ended", "began" }));
}

TEST_F(TextEntryTest, TextLongerThanTheFieldStaysWholeAndItsEndShows)
{
    auto field = add<TextField>({ .left = 10, .top = 100, .width = 200, .height = 40 });
    std::string longText(500, 'w');
    field->typeText(longText);
    EXPECT_EQ(field->text(), longText);
    // The text is much wider than the field. Its left edge lies outside, and its right edge is
    // expected at 202, while the field ends at 210.
    Bounds shown = driver.find(longText)->bounds;
    EXPECT_LT(shown.left, 10);
    EXPECT_NEAR(shown.right, 10 + 200 - 6 - 2, 1.5) << "the end stays inside the field";
    // Further input must be appended to the full 500 characters, not to the part that is visible.
    key(TextInputKind::Text, "x");
    EXPECT_EQ(field->text().size(), 501u);
}

TEST_F(TextEntryTest, TextBoxWrapsStartsNewLinesAndCanBeReadOnly)
{
    auto box = add<TextBox>({ .left = 10, .top = 100, .width = 300, .height = 150, .fontSize = 20 });
    box->focus();
    key(TextInputKind::Text, "one two three four five six seven eight");
    // In a box, submit inserts a line break, where the field above reported it as submitted.
    key(TextInputKind::Submit);
    key(TextInputKind::Text, "nine");
    EXPECT_EQ(box->text(), "one two three four five six seven eight\nnine");
    auto text = std::dynamic_pointer_cast<Text>(driver.find(box->text())->object);
    ASSERT_TRUE(text);
    // The line break alone makes two lines, so a third proves that the long sentence was wrapped.
    // The object is found by the whole text, without the wrapping breaks.
    EXPECT_GE(text->lines().size(), 3u);
    EXPECT_LE(text->width(), 300);

    auto shown = add<TextBox>({ .left = 10, .top = 300, .width = 300, .height = 100, .text = "Read me", .isEditable = false });
    // The log is shared with the editable box, so staying empty means that neither of the two
    // reported anything from here on.
    heard.clear();
    shown->typeText("changed");
    ASSERT_TRUE(driver.tapAt(100, 350));
    EXPECT_EQ(shown->text(), "Read me");
    EXPECT_TRUE(heard.empty());
}

}
