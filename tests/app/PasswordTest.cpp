/*
 * Drives the two password screens on scripted server replies, from the typed fields through the
 * exact request body to the text shown and the scene entered next. A reply must be scripted before
 * the tap on "Submit" that needs it, and the driver run idle before the outcome is read. The two
 * screens judge "result" differently: the reset wants true or the text "true", while the change
 * accepts any result that is present and not false.
 */
#include "LoginHarness.h"

#include "app/scripts/shell/ChangePassword.h"
#include "app/scripts/shell/Digest.h"
#include "app/scripts/shell/ResetPassword.h"
#include "app/scripts/shell/WayInWidgets.h"

#include <gtest/gtest.h>

namespace {

using logintest::LoginApp;

TEST(PasswordReset, TheAnswerReplacesTheFormAndOkReturnsToTheLogin)
{
    struct Case {
        std::string reply;
        std::string shown;
        platform::Colour colour;
    };
    // Success shows the app's own text and ignores the server's message. A refusal shows the
    // message in red, or a fixed text when there is none or the reply is not JSON. The number 1 is
    // a refusal here.
    const std::vector<Case> cases = {
        { R"({"result":true,"message":"ignored"})", app::RESET_SENT_TEXT, platform::BLACK },
        { R"({"result":"true"})", app::RESET_SENT_TEXT, platform::BLACK },
        { R"({"result":false,"message":"Please enter your email address."})", "Please enter your email address.", app::MESSAGE_RED },
        { R"({"result":1,"message":"One is no success."})", "One is no success.", app::MESSAGE_RED },
        { R"({"result":false})", app::RESET_FAILED_TEXT, app::MESSAGE_RED },
        { "<html>", app::RESET_FAILED_TEXT, app::MESSAGE_RED },
    };
    for (const Case& c : cases) {
        // A new app for each row keeps the count of sent bodies at one and the form untouched.
        LoginApp app;
        ASSERT_TRUE(app.driver().tap("Forgot Password"));
        app.driver().idle();
        ASSERT_EQ(app.driver().scene(), app::RESET_PASSWORD_SCENE);
        app.reply("resetPassword.php", c.reply);
        ASSERT_TRUE(app.driver().tap("Submit"));
        app.driver().idle();
        ASSERT_EQ(app.bodiesTo("resetPassword.php").size(), 1u);
        // An empty address is sent too, as an empty tag; refusing it is left to the server, as in
        // the third row.
        EXPECT_EQ(app.bodiesTo("resetPassword.php")[0], "tag=&key=" + app.state().m_key + "&version=217");
        auto shown = app.driver().find(c.shown);
        ASSERT_TRUE(shown && shown->isVisible) << c.reply;
        EXPECT_EQ(shown->colour, c.colour) << c.reply;
        EXPECT_FALSE(app.driver().isShowing(app::RESET_PROMPT_TEXT));
        EXPECT_FALSE(app.driver().isShowing("Submit"));
        ASSERT_TRUE(app.driver().tap("OK"));
        app.driver().idle();
        EXPECT_EQ(app.driver().scene(), app::LOGIN_SCENE);
    }
}

TEST(PasswordReset, TheTypedAddressIsSentEncodedAndTheFormComesBackEmpty)
{
    LoginApp app;
    app.go(app::RESET_PASSWORD_SCENE);
    app.screenshot("password-reset-phone.png");
    // The address has characters that need encoding: in the body the plus sign, the at sign and
    // even the dot appear as %2B, %40 and %2E.
    ASSERT_TRUE(app.driver().type(app::RESET_PROMPT_TEXT, "a+b@c.de"));
    // The held reply leaves the request open, so that the player can go back before the answer
    // arrives.
    app.reply("resetPassword.php", logintest::HELD);
    ASSERT_TRUE(app.driver().tap("Submit"));
    app.driver().idle();
    EXPECT_EQ(app.bodiesTo("resetPassword.php")[0], "tag=a%2Bb%40c%2Ede&key=" + app.state().m_key + "&version=217");
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    // The answer comes after the screen was left. It is given to the newest request, hence the
    // last index, and must not show up when the form is opened again.
    ASSERT_TRUE(app.harness().http().answer(app.driver().requests().size() - 1, R"({"result":true})"));
    app.go(app::RESET_PASSWORD_SCENE);
    EXPECT_TRUE(app.driver().isShowing(app::RESET_PROMPT_TEXT));
    EXPECT_FALSE(app.driver().isShowing(app::RESET_SENT_TEXT));
}

// Each test starts on the change screen with an address in the state, which is where the request
// gets it; the screen's three fields are all passwords.
class PasswordChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app.state().m_email = "a+b@c.de";
        m_app.go(app::CHANGE_PASSWORD_SCENE);
        ASSERT_EQ(m_app.driver().scene(), app::CHANGE_PASSWORD_SCENE);
    }

    // Fills the three fields in screen order. A failed ASSERT here only leaves this helper, and
    // the calling test goes on with its next line.
    void fill(const std::string& old, const std::string& fresh, const std::string& repeat)
    {
        ASSERT_TRUE(m_app.driver().type("Enter Old Password", old));
        ASSERT_TRUE(m_app.driver().type("Enter New Password", fresh));
        ASSERT_TRUE(m_app.driver().type("Repeat Password", repeat));
    }

    LoginApp m_app;
};

TEST_F(PasswordChange, AMismatchIsShownInTwoLinesAndSendsNothing)
{
    // The two new passwords differ only in the case of one letter, so the comparison has to be
    // case-sensitive.
    fill("old", "Secret", "secret");
    ASSERT_TRUE(m_app.driver().tap("Submit"));
    m_app.driver().idle();
    auto shown = m_app.driver().find(app::CHANGE_MISMATCH_TEXT);
    ASSERT_TRUE(shown && shown->isVisible);
    EXPECT_EQ(shown->colour, app::MESSAGE_RED);
    // The cast to the text object gives access to its lines, which the found object does not offer
    // here.
    auto text = std::dynamic_pointer_cast<platform::Text>(shown->object);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->lines().size(), 2u);
    EXPECT_TRUE(m_app.bodiesTo("changePassword.php").empty());
    m_app.screenshot("password-change-phone.png");

    // A refusal after it shows only the refusal, and Back leaves no trace of it.
    fill("old", "same", "same");
    m_app.reply("changePassword.php", R"({"result":false,"message":"Your old password is not correct."})");
    ASSERT_TRUE(m_app.driver().tap("Submit"));
    m_app.driver().idle();
    EXPECT_FALSE(m_app.driver().isShowing(app::CHANGE_MISMATCH_TEXT));
    EXPECT_TRUE(m_app.driver().isShowing("Your old password is not correct."));

    // A mismatch after the refusal shows only the mismatch.
    ASSERT_TRUE(m_app.driver().type("Repeat Password", "other"));
    // Only the repeated password was typed again, and the new text replaces the old: "other" no
    // longer matches "same", and typing "same" further down makes the pair match again.
    ASSERT_TRUE(m_app.driver().tap("Submit"));
    m_app.driver().idle();
    EXPECT_TRUE(m_app.driver().isShowing(app::CHANGE_MISMATCH_TEXT));
    // The refusal must be gone altogether, not merely hidden, so the lookup itself has to find
    // nothing.
    EXPECT_FALSE(m_app.driver().find("Your old password is not correct."));
    // Still one request, the refused one: neither of the two mismatches reached the server.
    EXPECT_EQ(m_app.bodiesTo("changePassword.php").size(), 1u);
    m_app.reply("changePassword.php", R"({"result":false,"message":"Your old password is not correct."})");
    ASSERT_TRUE(m_app.driver().type("Repeat Password", "same"));
    ASSERT_TRUE(m_app.driver().tap("Submit"));
    m_app.driver().idle();
    ASSERT_TRUE(m_app.driver().isShowing("Your old password is not correct."));
    ASSERT_TRUE(m_app.driver().tap("Back"));
    m_app.driver().idle();
    EXPECT_EQ(m_app.driver().scene(), app::LOGIN_SCENE);
    EXPECT_FALSE(m_app.driver().find("Your old password is not correct."));
}

TEST_F(PasswordChange, EmptyFieldsAreDigestedAndSentWithTheAddress)
{
    m_app.reply("changePassword.php", logintest::HELD);
    ASSERT_TRUE(m_app.driver().tap("Submit"));
    m_app.driver().idle();
    ASSERT_EQ(m_app.bodiesTo("changePassword.php").size(), 1u);
    // Two empty fields match each other, so the form is sent. The body carries digests and not the
    // typed text, and equal input gives equal digests, so one value serves for both.
    std::string empty = app::digestPassword("");
    EXPECT_EQ(m_app.bodiesTo("changePassword.php")[0],
        "oldPassword=" + empty + "&newPassword=" + empty + "&email=a%2Bb%40c%2Ede&key=" + m_app.state().m_key
            + "&version=217");
}

TEST(PasswordChangeReplies, AnyResultButFalseIsAccepted)
{
    // Only a result of exactly false, or none at all, refuses. The number 1, null and even the
    // text "false" are accepted, while a reply that is not a JSON object is refused.
    const std::vector<std::pair<std::string, bool>> cases = {
        { R"({"result":true})", true }, { R"({"result":1})", true }, { R"({"result":"false"})", true },
        { R"({"result":null})", true }, { R"({"result":false})", false }, { R"({"message":"none"})", false },
        { "not json", false }, { "[true]", false },
    };
    for (const auto& [reply, accepted] : cases)
        EXPECT_EQ(app::ChangePassword::isAccepted(app::parseReply(reply)), accepted) << reply;

    LoginApp app;
    app.go(app::CHANGE_PASSWORD_SCENE);
    // The fields stay empty for all three submits, which are made on the same screen, so each
    // outcome has to replace the text of the one before.
    app.reply("changePassword.php", R"({"message":"Refused without a result."})");
    ASSERT_TRUE(app.driver().tap("Submit"));
    app.driver().idle();
    EXPECT_TRUE(app.driver().isShowing("Refused without a result."));
    app.reply("changePassword.php", "<html>");
    ASSERT_TRUE(app.driver().tap("Submit"));
    app.driver().idle();
    EXPECT_FALSE(app.driver().isShowing("Refused without a result."));
    EXPECT_TRUE(app.driver().isShowing(app::CHANGE_FAILED_TEXT));
    // The text "false" is not the value false, so the change counts as made and the app moves on
    // to the games list.
    app.reply("changePassword.php", R"({"result":"false"})");
    ASSERT_TRUE(app.driver().tap("Submit"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::LIST_OF_GAMES_SCENE);
}

}
