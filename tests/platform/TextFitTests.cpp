/*
 * Checks text fitting in two ways: by asking Text objects for their lines, widths and font size,
 * and by counting the dark pixels of text drawn offscreen. The fitting tests build a Text straight
 * from a font set, with no runtime, and compare it with a table of expected outcomes. The drawing
 * tests go through inkOf, which starts a fresh runtime for each call, so its results can be
 * compared without shared state. Pixel counts stand in for glyph checks: equal counts suggest
 * equal drawing, zero means nothing was drawn.
 */
#include "platform/Display.h"
#include "platform/Fonts.h"
#include "platform/Logger.h"
#include "platform/Picture.h"
#include "platform/TestDriver.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include "BuildSettings.h"

#include <cmath>

using namespace platform;

namespace {

const std::string LONG_ALIAS = "Zebra Zed the Fortieth of Her Name Zzzzz"; // 40 characters
// Fifteen characters and no blank, so at size 20 it is far wider than the 100 pixels it gets below
// and can only wrap between characters.
const std::string CHINESE = "\u5f20\u4f1f\u7684\u724c\u684c\u4e0a\u6709\u4e94\u5f20\u724c\u548c\u4e00\u4e2a\u5c0f\u4e11";
const std::string REFUSAL = "Your account is not finished yet.  Please open the link in the e-mail we sent you, "
                            "then log in again.  Write to us if no e-mail came within an hour.";

struct TextFit_ : ::testing::Test {
    std::shared_ptr<Logger> logger = std::make_shared<Logger>(false);
    // Built from logger, so it has to stay declared after it: members are initialised in order of
    // declaration.
    std::shared_ptr<Fonts> fonts = std::make_shared<Fonts>(buildsettings::FONT_DIR, logger);

    // A maxHeight of 0 sets no height limit, which is why most cases can leave it out.
    std::shared_ptr<Text> make(const std::string& text, TextFit fit, double size, double maxWidth, double maxHeight = 0)
    {
        TextOptions options;
        options.text = text;
        options.fontSize = size;
        options.fit = fit;
        options.maxWidth = maxWidth;
        options.maxHeight = maxHeight;
        return Text::create(fonts, options);
    }
    static bool endsWithEllipsis(const std::string& line)
    {
        std::string e = ELLIPSIS;
        // The size test comes first because a line shorter than the ellipsis would make the
        // unsigned subtraction wrap round to a huge offset.
        return line.size() >= e.size() && line.compare(line.size() - e.size(), e.size(), e) == 0;
    }
};

// One row of the table: what goes into make, then what must come out. shrinks and cut are
// independent, since text may be made smaller and still need cutting.
struct FitCase {
    const char* what;
    std::string text;
    TextFit fit;
    double size;
    double maxWidth;
    double maxHeight;
    bool shrinks; // drawn smaller than asked
    bool cut; // ends with "…"
    size_t lines; // 0: more than one
};

TEST_F(TextFit_, EachWayOfFittingKeepsTheTextInsideItsPlace)
{
    const FitCase cases[] = {
        { "a label that fits keeps its size", "Submit", TextFit::Shrink, 20, 200, 0, false, false, 1 },
        { "a little too wide: shrinks, whole", "Create Account", TextFit::Shrink, 20, 140, 0, true, false, 1 },
        { "far too wide: floor, then cut", LONG_ALIAS, TextFit::Shrink, 20, 150, 0, true, true, 1 },
        { "shrinks to a height too", "Submit", TextFit::Shrink, 40, 400, 30, true, false, 1 },
        { "cut at once at its own size", LONG_ALIAS, TextFit::Ellipsis, 20, 150, 0, false, true, 1 },
        { "cut that fits is not cut", "Zed", TextFit::Ellipsis, 20, 150, 0, false, false, 1 },
        { "wrapped to lines, whole", REFUSAL, TextFit::Wrap, 16, 300, 0, false, false, 0 },
        { "wrapped, too tall: shrinks to fit", REFUSAL, TextFit::Wrap, 16, 300, 60, true, false, 0 },
        { "wrapped, far too tall: cut", REFUSAL, TextFit::Wrap, 16, 300, 25, true, true, 0 },
        { "one long word is broken", std::string(60, 'W'), TextFit::Wrap, 16, 200, 0, false, false, 0 },
        { "Chinese without blanks wraps", CHINESE, TextFit::Wrap, 20, 100, 0, false, false, 0 },
        { "Chinese cut", CHINESE, TextFit::Ellipsis, 20, 100, 0, false, true, 1 },
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = make(c.text, c.fit, c.size, c.maxWidth, c.maxHeight);
        EXPECT_EQ(text->text(), c.text); // kept as given
        // Both sides are booleans, so this also fails when text shrinks that should have kept its
        // size.
        EXPECT_EQ(text->shownFontSize() < c.size, c.shrinks) << text->shownFontSize();
        // Shrinking stops at this rounded-up floor. Text that is still too wide there is cut
        // instead, as the 40-character alias in 150 pixels shows.
        EXPECT_GE(text->shownFontSize(), std::ceil(c.size * SHRINK_FLOOR));
        EXPECT_EQ(text->isCut(), c.cut);
        // Only the last line may carry the ellipsis, so a wrapped text that is cut must end with
        // it too.
        EXPECT_EQ(endsWithEllipsis(text->lines().back()), c.cut);
        if (c.lines) {
            EXPECT_EQ(text->lines().size(), c.lines);
        } else {
            EXPECT_GT(text->lines().size(), 1u);
        }
        // Each line is held to the width by itself, with half a pixel allowed for rounding.
        for (size_t i = 0; i < text->lines().size(); ++i)
            EXPECT_LE(text->lineWidths()[i], c.maxWidth + 0.5) << text->lines()[i];
        if (c.maxHeight > 0) {
            EXPECT_LE(text->height(), c.maxHeight + 0.5);
        }
        // Nothing is lost or changed but the cut's end.
        std::string shown;
        for (const auto& line : text->lines())
            shown += line;
        if (!c.cut) {
            // In a text with blanks, each line break swallows one blank, so three lines account
            // for two missing characters. Without blanks the comparison gives 0 and nothing may be
            // missing: the 60 letters W must still be 60 over all lines. Sizes are taken after
            // decoding, so a three-byte Chinese character counts once.
            EXPECT_EQ(decodeUtf8(shown).size() + (text->lines().size() - 1) * (c.text.find(' ') != std::string::npos),
                decodeUtf8(c.text).size());
        }
    }
}

TEST_F(TextFit_, RefitsWhenTheTextOrThePlaceChanges)
{
    auto text = make("Zed", TextFit::Ellipsis, 20, 150);
    EXPECT_FALSE(text->isCut());
    // setText must fit again by itself; no other call comes between it and the check.
    text->setText(LONG_ALIAS);
    EXPECT_TRUE(text->isCut());
    // Changes the way of fitting and the width together. The alias was cut a moment ago, so
    // getting it back whole shows that fitting starts from the given text and not from the
    // shortened line.
    text->setFit(TextFit::Shrink, 1000);
    EXPECT_FALSE(text->isCut());
    EXPECT_EQ(text->lines().front(), LONG_ALIAS);
}

TEST_F(TextFit_, InvalidUtf8IsDrawnAsTheReplacementCharacter)
{
    // Different ways to be invalid: a byte that UTF-8 never uses, a lead byte with nothing after
    // it, an encoded surrogate, a value above U+10FFFF, and a three-byte sequence that stops after
    // two.
    const std::string bad[] = { "Zed\xff", "\xc3", "a\xed\xa0\x80z", "\xf4\x90\x80\x80", "\xe2\x82" };
    for (const std::string& input : bad) {
        auto text = make(input, TextFit::Ellipsis, 20, 60);
        ASSERT_FALSE(text->lines().empty());
        // These three bytes are U+FFFD, the replacement character, in UTF-8.
        EXPECT_NE(text->lines().front().find("\xef\xbf\xbd"), std::string::npos) << text->lines().front();
        // Sanitising the shown line again must change nothing, which proves that it is already
        // valid.
        EXPECT_EQ(sanitiseUtf8(text->lines().front()), text->lines().front());
    }
    // Valid sequences of two, three and four bytes pass through untouched.
    EXPECT_EQ(sanitiseUtf8("\u00e9\u4e2d\U0001F600"), "\u00e9\u4e2d\U0001F600");
}

// A text drawn alone offscreen, black on the stage: how many pixels it inks and its rightmost inked column.
struct Ink {
    int pixels { 0 };
    int right { 0 };
    double measured { 0 };
    // Starts far right of any picture column so that the first inked pixel replaces it. If nothing
    // is drawn it stays huge, and a check for a small left edge fails as it should.
    int left { 1 << 20 };
};

// Draws one line at (10, 10) and scans the top 100 rows, so it suits single lines of modest size
// only. Columns are counted from the text's own left edge, hence the 10 taken off each x.
Ink inkOf(const std::string& line, double size)
{
    TestDriver driver;
    Runtime& runtime = driver.runtime();
    // Everything behind the text is white, so a dark pixel can only come from the text.
    auto backdrop = runtime.display().newRect(runtime.stage(), 2000, 2000);
    backdrop->setFillColour(WHITE);
    TextOptions options;
    options.text = line;
    options.fontSize = size;
    auto text = runtime.display().newText(runtime.stage(), options);
    text->setAnchor(0, 0);
    text->setPosition(10, 10);
    Picture picture = renderOffscreen(runtime);
    // Sets pixels, right and measured; left keeps its large default.
    Ink ink { 0, 0, text->width() };
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y).r < 128) {
                ++ink.pixels;
                ink.right = std::max(ink.right, x - 10);
                ink.left = std::min(ink.left, x - 10);
            }
    return ink;
}

// A right-to-left name followed by a left-to-right word: the blank between them is drawn between them, not
// at the far end of the right-to-left part.
TEST_F(TextFit_, TheBlankAfterARightToLeftWordStaysBeforeTheNextWord)
{
    for (const char* line : { "\u0645\u062d\u0645\u062f Ali", "\u05e9\u05dc\u05d5\u05dd Bob", "\u0645\u0631\u062d\u0628\u0627 \u4f60\u597d",
             "\u0645\u062d\u0645\u062f - Ali" }) {
        Ink ink = inkOf(line, 20);
        // A blank moved to the far left of the right-to-left part would push the first ink away
        // from the edge and leave the right end short of the measured width.
        EXPECT_LT(ink.left, 3) << line;
        EXPECT_NEAR(ink.right, ink.measured, 3) << line;
    }
}

TEST_F(TextFit_, EveryScriptIsDrawnByAFontThatHasItsGlyphs)
{
    // fromFallback says whether the glyph has to come from a font file other than DejaVu.
    struct ScriptCase {
        const char* script;
        char32_t ch;
        bool fromFallback;
    };
    const ScriptCase cases[] = { { "Chinese", U'\u4e2d', true }, { "Japanese", U'\u304b', true },
        { "Korean", U'\ud55c', true }, { "Cyrillic", U'\u0416', false }, { "Greek", U'\u03b1', false },
        { "Arabic", U'\u0639', false }, { "Hebrew", U'\u05e9', false }, { "Thai", U'\u0e2a', true },
        { "Devanagari", U'\u0928', true }, { "replacement", REPLACEMENT_CHARACTER, false },
        { "emoji", U'\U0001F600', false }, { "food emoji", U'\U0001F355', true }, { "symbol", U'\u2654', false } };
    for (const char* font : { SYSTEM_FONT, APP_FONT }) {
        for (const ScriptCase& c : cases) {
            SCOPED_TRACE(std::string(font) + " " + c.script);
            std::filesystem::path file = fonts->fileDrawing(font, 20, c.ch);
            ASSERT_FALSE(file.empty());
            // Compares two booleans: the file name lacks "DejaVu" exactly when a fallback is
            // expected. An unexpected fallback therefore fails as well as a missing one.
            EXPECT_EQ(file.filename().string().find("DejaVu") == std::string::npos, c.fromFallback) << file;
        }
    }
    // A Chinese name is drawn in its glyphs, not as boxes; an emoji as its outline; what no font has is
    // left out, never a box.
    int zhong = inkOf("\u4e2d", 30).pixels;
    // If both characters were drawn as the same box, their pixel counts would be equal.
    int guo = inkOf("\u56fd", 30).pixels;
    EXPECT_GT(zhong, 0);
    EXPECT_NE(zhong, guo);
    EXPECT_GT(inkOf("\U0001F355", 30).pixels, 0);
    // U+E000 is a private use code point, used here as a character without a glyph. It must add no
    // ink, either alone or after other letters.
    EXPECT_EQ(inkOf("\ue000", 30).pixels, 0);
    EXPECT_EQ(inkOf("Zed\ue000", 30).pixels, inkOf("Zed", 30).pixels);
    // Runs from several fonts make one line, drawn as wide as measured.
    Ink mixed = inkOf("Zed \u5f20\u4f1f \u0416\u0435\u043d\u044f \u05e9\u05dc\u05d5\u05dd \u0639\u0644\u064a", 20);
    EXPECT_NEAR(mixed.right, mixed.measured, 3);
    // Unlike a character without a glyph, an invalid byte must be visible: its replacement
    // character adds ink to the three letters.
    EXPECT_GT(inkOf("Zed\xff", 20).pixels, inkOf("Zed", 20).pixels);
}

TEST_F(TextFit_, ATabOrALoneCarriageReturnIsDrawnAsABlankNotABox)
{
    // The same words with a true blank set the standard. Pixels and measured width must match it
    // exactly, because a box would add ink and a dropped character would narrow the line.
    const Ink blank = inkOf("Zed Zoe", 20);
    for (const char* text : { "Zed\tZoe", "Zed\rZoe" }) {
        SCOPED_TRACE(text);
        const Ink ink = inkOf(text, 20);
        EXPECT_EQ(ink.pixels, blank.pixels);
        EXPECT_EQ(ink.measured, blank.measured);
    }
}

TEST_F(TextFit_, DevanagariIsShapedIntoItsConjuncts)
{
    // Shaped, ka + virama + ssa is the one conjunct letter ksha; drawn letter by letter it is two.
    auto width = [&](const std::string& text) { return make(text, TextFit::None, 30, 0)->width(); };
    // The factor leaves room for a conjunct wider than one letter yet narrower than two. If both
    // letters were 20 wide, the shaped form would have to stay under 32.
    EXPECT_LT(width("\u0915\u094d\u0937"), 0.8 * (width("\u0915") + width("\u0937")));
}

}
