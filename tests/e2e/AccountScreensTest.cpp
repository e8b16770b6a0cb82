// Account creation as a player meets it on the phone, the tablet and android, against the real server: a
// form refused on every count, the sixteen avatars to the last, and the server's own refusal of an address
// already in use. The layout check holds each screen, and each is kept as a screenshot to look at.

#include "RealClient.h"
#include "RealData.h"
#include "ShownWhole.h"
#include "Settle.h"

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/ChangePassword.h"
#include "app/scripts/shell/ChooseAvatar.h"
#include "app/scripts/shell/CreateLogin.h"
#include "app/scripts/shell/CreateLogin2.h"
#include "app/scripts/shell/StartUp.h"
#include "platform/Runtime.h"
#include "platform/TestDriver.h"
#include "platform/controls/ControlSteps.h"
#include "tests/TestArtifacts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class AccountScreens : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<servertest::TestServer>();
        // An account already holds the address typed below.
        servertest::TestServer& server = *s_server;
        EXPECT_EQ(server.requestAccount(servertest::newPlayerID(), realdata::EMAIL_30, "secret", "Taken")["result"], true);
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        platform::DriverOptions options = e2e::realClientOptions(e2e::serverUrl(s_server->port()), m_startUp);
        options.device = GetParam();
        m_driver = std::make_unique<platform::TestDriver>(options);
        e2etest::settle(*m_driver);
    }

    void tap(const std::string& text)
    {
        ASSERT_TRUE(m_driver->tap(text)) << text << ": " << m_driver->lastError();
        e2etest::settle(*m_driver);
    }
    void type(const std::string& label, const std::string& text)
    {
        ASSERT_TRUE(m_driver->type(label, text)) << label << ": " << m_driver->lastError();
    }
    void check(const std::string& name)
    {
        EXPECT_TRUE(m_driver->checkLayout()) << GetParam() << " " << name << ":\n" << m_driver->lastError();
        EXPECT_TRUE(m_driver->screenshot(testsupport::artifactPath("account-" + GetParam() + "-" + name + ".png")));
    }

    std::unique_ptr<app::StartUp> m_startUp;
    std::unique_ptr<platform::TestDriver> m_driver;
    static inline std::unique_ptr<servertest::TestServer> s_server;
};

TEST_P(AccountScreens, ARefusedFormTheAvatarsAndTheServersRefusal)
{
    ASSERT_EQ(m_driver->scene(), app::LOGIN_SCENE);
    tap("Create Account");
    type("Email", "wilhelmina.wolfe@example");
    type("Alias", realdata::ALIAS_CHINESE);
    type("Password", "secret");
    type("Repeat Password", "Secret");
    type("Location", realdata::LOCATION_60);
    tap("Next");
    ASSERT_EQ(m_driver->scene(), app::CREATE_LOGIN_SCENE);
    EXPECT_TRUE(m_driver->isShowing("You have entered an invalid email address."));
    EXPECT_TRUE(m_driver->isShowing("The password doesn't match."));
    check("form-refused");

    // The alias and the location are kept; both passwords are typed anew.
    type("Email", realdata::EMAIL_30);
    type("Password", "secret");
    type("Repeat Password", "secret");
    tap("Next");
    ASSERT_EQ(m_driver->scene(), app::CHOOSE_AVATAR_SCENE);
    check("avatars");
    ASSERT_TRUE(platform::scrollBy(*m_driver, 20 * m_driver->runtime().contentSize().height));
    e2etest::settle(*m_driver);
    check("avatars-end");
    // The last row shows whole above the screen's bottom edge.
    std::optional<platform::FoundObject> last = m_driver->find("avatar 9");
    ASSERT_TRUE(last && last->isVisible);
    EXPECT_LE(last->bounds.bottom, m_driver->runtime().contentSize().height);
    tap("avatar 9");
    ASSERT_EQ(m_driver->scene(), app::CREATE_LOGIN2_SCENE);
    check("confirmation");
    // What the player confirms is read whole.
    for (const std::string& value : { realdata::EMAIL_30, realdata::ALIAS_CHINESE, realdata::LOCATION_60 })
        e2e::expectShownWhole(*m_driver, value, "the confirmation");
    EXPECT_GE(m_driver->find("Email")->bounds.top, m_driver->find("Confirm")->bounds.bottom); // below the title bar

    tap("Create Account");
    EXPECT_TRUE(m_driver->isShowing("This email address is already in use.  Log in or choose another address."));
    check("refused");
    tap("OK");
    EXPECT_EQ(m_driver->scene(), app::HELP_TOUR_SCENE);
}

// The password change's own refusal, two lines at the screen's large type, fits across every device.
TEST_P(AccountScreens, ThePasswordChangeSaysTheFieldsDoNotMatch)
{
    m_driver->runtime().gotoScene(app::CHANGE_PASSWORD_SCENE);
    e2etest::settle(*m_driver);
    type("Enter Old Password", "old");
    type("Enter New Password", "Secret");
    type("Repeat Password", "secret");
    tap("Submit");
    EXPECT_TRUE(m_driver->isShowing("Your password fields do not match.\nMake sure you retype your password correctly."));
    check("password-mismatch");
}

}

INSTANTIATE_TEST_SUITE_P(Devices, AccountScreens, ::testing::Values("phone", "tablet", "android"));
