/*
 * Walks account creation as a player would: the form, the avatar choice, the confirmation and the
 * server's answer. LoginApp supplies the driver that taps and types, and scripted replies to
 * createLogin.php; a held reply lets a test look at the screen while the request is still open.
 * Other tests call the email rule and the answer text directly, or enter the confirmation scene
 * with a ready-made form. The last one counts stage objects to show that redrawing a refused form
 * leaves nothing behind.
 */
#include "LoginHarness.h"

#include "app/scripts/shell/AccountForm.h"
#include "app/scripts/shell/ChooseAvatar.h"
#include "platform/TextEntry.h"
#include "app/scripts/shell/CreateLogin.h"
#include "app/scripts/shell/CreateLogin2.h"
#include "app/scripts/shell/Digest.h"
#include "app/scripts/shell/WayInWidgets.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using logintest::LoginApp;

// Needs a screen that shows "Create Account". A failed ASSERT ends only this helper, not the test
// that called it, so later failures in that test may start here.
void openForm(LoginApp& app)
{
    ASSERT_TRUE(app.driver().tap("Create Account"));
    app.driver().idle();
    ASSERT_EQ(app.driver().scene(), app::CREATE_LOGIN_SCENE);
}

// Stops at the first field that cannot be typed into, leaving the later ones as they were.
void fillForm(LoginApp& app, const std::string& email, const std::string& alias, const std::string& password,
    const std::string& repeat, const std::string& location)
{
    ASSERT_TRUE(app.driver().type("Email", email));
    ASSERT_TRUE(app.driver().type("Alias", alias));
    ASSERT_TRUE(app.driver().type("Password", password));
    ASSERT_TRUE(app.driver().type("Repeat Password", repeat));
    ASSERT_TRUE(app.driver().type("Location", location));
}

// A label that is not found gives a default Colour, not a failure of its own.
platform::Colour labelColour(LoginApp& app, const std::string& label)
{
    auto found = app.driver().find(label);
    return found ? found->colour : platform::Colour {};
}

std::string fieldText(LoginApp& app, const std::string& label)
{
    auto found = app.driver().find(label + " field");
    return found && found->object->textEntry() ? found->object->textEntry()->enteredText() : "<none>";
}

TEST(AccountForm, TheEmailRuleLooksForOneAddressAnywhereInTheText)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        { "a@b.cd", true }, { "a@b.c", false }, { "ab.cd", false }, { "@b.cd", false }, { "a@.cd", false },
        { " _a@b.cd", true }, { "a@b.cd trailing!", true }, { "x+y%z-w@m.n.org", true }, { "a@b_c.de", false },
        { "a b@c.de", true }, { "a@b.c-", false }, { "", false }, { "a@@b.cd", false }, { "a@b@c.de", true },
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(app::containsEmailAddress(text), valid) << text;
    // Over 200000 characters without a dot: a matcher that recursed for each character could run
    // out of stack here.
    EXPECT_FALSE(app::containsEmailAddress(std::string(100000, 'a') + "@" + std::string(100000, 'b')));
}

TEST(Account, AnEmptyFormMarksTheRequiredLabelsAndTheAddress)
{
    LoginApp app;
    openForm(app);
    // All five start black, so the red found below comes from the press of Next.
    for (const char* label : { "Email", "Alias", "Password", "Repeat Password", "Location" })
        EXPECT_EQ(labelColour(app, label), platform::BLACK) << label;
    ASSERT_TRUE(app.driver().tap("Next"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::CREATE_LOGIN_SCENE);
    for (const char* label : { "Email", "Alias", "Password", "Repeat Password" })
        EXPECT_EQ(labelColour(app, label), app::MESSAGE_RED) << label;
    // Location is the one optional field.
    EXPECT_EQ(labelColour(app, "Location"), platform::BLACK);
    EXPECT_TRUE(app.driver().isShowing(app::INVALID_EMAIL_TEXT));
    // Two empty passwords are equal, so they count as missing rather than as different.
    EXPECT_FALSE(app.driver().isShowing(app::PASSWORD_MISMATCH_TEXT));
}

TEST(Account, PasswordsThatDifferInCaseComeBackEmptyWithTheOtherValuesKept)
{
    LoginApp app;
    openForm(app);
    // The passwords differ only in the case of their first letter, and the rest of the form is
    // valid, so nothing else can cause the refusal.
    fillForm(app, "ann@b.cd", "Ann", "Secret", "secret", "Home");
    ASSERT_TRUE(app.driver().tap("Next"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::CREATE_LOGIN_SCENE);
    EXPECT_TRUE(app.driver().isShowing(app::PASSWORD_MISMATCH_TEXT));
    EXPECT_FALSE(app.driver().isShowing(app::INVALID_EMAIL_TEXT));
    EXPECT_EQ(fieldText(app, "Email"), "ann@b.cd");
    EXPECT_EQ(fieldText(app, "Alias"), "Ann");
    EXPECT_EQ(fieldText(app, "Location"), "Home");
    EXPECT_EQ(fieldText(app, "Password"), "");
    EXPECT_EQ(fieldText(app, "Repeat Password"), "");
    EXPECT_EQ(labelColour(app, "Password"), app::MESSAGE_RED);
    EXPECT_EQ(labelColour(app, "Email"), platform::BLACK);

    // The form outlives the visit: the login screen and back show it as it was left.
    app.go(app::LOGIN_SCENE);
    openForm(app);
    EXPECT_EQ(fieldText(app, "Alias"), "Ann");
    EXPECT_TRUE(app.driver().isShowing(app::PASSWORD_MISMATCH_TEXT));
}

TEST(Account, TheWholeRoadSendsOneRequestWithTheChosenValues)
{
    LoginApp app;
    openForm(app);
    // The plus, the space and the ampersand are there for the encoding check on the request body,
    // and the empty location shows that Next accepts it.
    fillForm(app, "x+y@z.co", "A b&c", "pw1", "pw1", "");
    app.screenshot("account-form-phone.png");
    ASSERT_TRUE(app.driver().tap("Next"));
    app.driver().idle();
    ASSERT_EQ(app.driver().scene(), app::CHOOSE_AVATAR_SCENE);
    app.screenshot("account-avatars-phone.png");

    // Back shows the typed values, and the passwords must be typed again.
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    ASSERT_EQ(app.driver().scene(), app::CREATE_LOGIN_SCENE);
    EXPECT_EQ(fieldText(app, "Email"), "x+y@z.co");
    EXPECT_EQ(fieldText(app, "Password"), "");
    EXPECT_EQ(labelColour(app, "Repeat Password"), app::MESSAGE_RED);
    // With the passwords still empty, Next must not lead on to the avatars again.
    ASSERT_TRUE(app.driver().tap("Next"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::CREATE_LOGIN_SCENE);

    // A password other than the first "pw1", so the digest in the request shows that the one typed
    // last was sent.
    ASSERT_TRUE(app.driver().type("Password", "pw2"));
    ASSERT_TRUE(app.driver().type("Repeat Password", "pw2"));
    ASSERT_TRUE(app.driver().tap("Next"));
    app.driver().idle();
    ASSERT_EQ(app.driver().scene(), app::CHOOSE_AVATAR_SCENE);
    ASSERT_TRUE(app.driver().tap("avatar 10")) << app.driver().lastError();
    app.driver().idle();
    ASSERT_EQ(app.driver().scene(), app::CREATE_LOGIN2_SCENE);
    EXPECT_TRUE(app.driver().isShowing("A b&c"));
    EXPECT_TRUE(app.driver().isShowing("x+y@z.co"));
    app.screenshot("account-confirm-phone.png");

    // The held reply keeps the request open until answer() is called below, so its body and the
    // waiting screen can be checked first.
    app.reply("createLogin.php", logintest::HELD);
    ASSERT_TRUE(app.driver().tap("Create Account"));
    app.driver().idle();
    auto bodies = app.bodiesTo("createLogin.php");
    ASSERT_EQ(bodies.size(), 1u);
    std::smatch id;
    // The playerID is not known beforehand, so it is taken from the body, checked to be 32
    // lowercase hex digits and put into the expected text; the rest must match exactly.
    ASSERT_TRUE(std::regex_search(bodies[0], id, std::regex("^playerID=([0-9a-f]{32})&")));
    EXPECT_EQ(bodies[0],
        "playerID=" + id[1].str() + "&password=" + app::digestPassword("pw2")
            + "&location=&avatarID=10&alias=A+b%26c&email=x%2By%40z%2Eco&key=" + app.state().m_key
            + "&guest=0&version=217");
    EXPECT_EQ(bodies[0].find("session"), std::string::npos);
    EXPECT_TRUE(app.driver().isShowing("Create Account"));

    // The newest request has the index size() - 1, so nothing else may be sent between the tap and
    // this answer.
    ASSERT_TRUE(app.harness().http().answer(app.driver().requests().size() - 1, R"({"result":true})"));
    app.driver().idle();
    EXPECT_TRUE(app.driver().isShowing(app::ACCOUNT_MAILED_TEXT));
    EXPECT_FALSE(app.driver().isShowing("Create Account"));
    app.screenshot("account-answer-phone.png");
    ASSERT_TRUE(app.driver().tap("OK"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::HELP_TOUR_SCENE);
    // Creating an account does not sign the player in: the state still holds no playerID.
    EXPECT_EQ(app.state().m_playerID, "");
}

TEST(Account, TheAnswerFollowsTheResultReadAsText)
{
    // Only a result that reads as "false", boolean or string, is a refusal, shown with the
    // server's message if there is one. A 0 or a missing result counts as success and its message
    // is ignored, while a reply that is no JSON object gives the failure text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { R"({"result":false})", app::ACCOUNT_FAILED_TEXT },
        { R"({"result":false,"message":"This email address is already in use."})", "This email address is already in use." },
        { R"({"result":"false","message":"Taken."})", "Taken." },
        { R"({"result":0,"message":"Zero."})", app::ACCOUNT_MAILED_TEXT },
        { R"({"message":"No result."})", app::ACCOUNT_MAILED_TEXT },
        { R"({"result":"true"})", app::ACCOUNT_MAILED_TEXT },
        { "<html>500</html>", app::ACCOUNT_FAILED_TEXT },
        { "[1,2]", app::ACCOUNT_FAILED_TEXT },
    };
    for (const auto& [reply, text] : cases)
        EXPECT_EQ(app::CreateLogin2::answerText(reply), text) << reply;
}

TEST(Account, ALostCreationShowsNothingAndCanBeSentAgain)
{
    LoginApp app;
    app::AccountForm form;
    // Stands in for what the form and the avatar choice would have gathered, so the test can start
    // at the confirmation.
    form.m_values = { { "Email", "e@f.gh" }, { "Alias", "E" }, { "Location", "L" }, { "playerID", std::string(32, 'a') },
        { "digestedPassword", std::string(32, 'b') }, { "avatar", "3" } };
    app.go(app::CREATE_LOGIN2_SCENE, form.toJson());
    app.reply("createLogin.php", logintest::FAILED);
    ASSERT_TRUE(app.driver().tap("Create Account"));
    app.driver().idle();
    EXPECT_EQ(app.bodiesTo("createLogin.php").size(), 1u);
    EXPECT_FALSE(app.driver().alert());
    // The button is still there after the lost request, and the second press below sends a second
    // one.
    EXPECT_TRUE(app.driver().isShowing("Create Account"));
    ASSERT_TRUE(app.driver().tap("Create Account"));
    app.driver().idle();
    EXPECT_EQ(app.bodiesTo("createLogin.php").size(), 2u);
    EXPECT_TRUE(app.driver().isShowing(app::ACCOUNT_MAILED_TEXT));
    // Taken as the measure for a single answer, because findAll may report one button more than
    // once.
    const size_t okOfOneAnswer = app.driver().findAll("OK").size();

    // Two presses before any reply send one creation, answered once, with a single "OK".
    app.go(app::CREATE_LOGIN2_SCENE, form.toJson());
    app.reply("createLogin.php", logintest::HELD);
    // Two creations were sent above, so the count is compared with this start and not with 1.
    size_t before = app.bodiesTo("createLogin.php").size();
    ASSERT_TRUE(app.driver().tap("Create Account"));
    // The tap's own result is left unchecked; the number of requests below shows whether it had an
    // effect.
    app.driver().tap("Create Account");
    app.driver().idle();
    ASSERT_EQ(app.bodiesTo("createLogin.php").size(), before + 1);
    ASSERT_TRUE(app.harness().http().answer(app.driver().requests().size() - 1, R"({"result":false,"message":"Already asked."})"));
    app.driver().idle();
    EXPECT_TRUE(app.driver().isShowing("Already asked."));
    EXPECT_FALSE(app.driver().isShowing(app::ACCOUNT_MAILED_TEXT));
    EXPECT_EQ(app.driver().findAll("OK").size(), okOfOneAnswer);

    // A reply that comes after the player went back reaches nothing.
    app.go(app::CREATE_LOGIN2_SCENE, form.toJson());
    app.reply("createLogin.php", logintest::HELD);
    ASSERT_TRUE(app.driver().tap("Create Account"));
    app.driver().idle();
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    // The request outlives its scene: answering it still succeeds, but the refusal must not appear
    // on the avatar screen.
    ASSERT_TRUE(app.harness().http().answer(app.driver().requests().size() - 1, R"({"result":false})"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::CHOOSE_AVATAR_SCENE);
    EXPECT_FALSE(app.driver().isShowing(app::ACCOUNT_FAILED_TEXT));
}

}

namespace {

// A refused form is drawn anew at every press of Next: what the earlier drawings made is gone.
TEST(Account, TenRefusedFormsLeaveNothingOfTheEarlierDrawingsBehind)
{
    LoginApp app;
    openForm(app);
    // Refused on two grounds, the address and the differing passwords, so no press of Next can
    // leave the form.
    fillForm(app, "not an address", "Al", "pw", "other", "Here");
    // The first refusal also empties the two password fields; from then on each drawing is the same.
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(app.driver().tap("Next"));
        app.driver().idle();
    }
    // A reference to the stage itself, so the count at the end sees it as it is after the last
    // press.
    const platform::Group& stage = *app.runtime().stage();
    size_t drawn = shelltest::countObjects(stage);
    for (int press = 0; press < 10; ++press) {
        ASSERT_TRUE(app.driver().tap("Next"));
        app.driver().idle();
    }
    EXPECT_EQ(app.driver().scene(), app::CREATE_LOGIN_SCENE);
    // One object left behind by each drawing would make this count 10 higher than before.
    EXPECT_EQ(shelltest::countObjects(stage), drawn);
}

}
