/*
 * Drives the login session directly, without the login screen, and checks the state in memory
 * against what is stored. One test covers what signing in replaces and what it leaves alone; the
 * other follows a login through remembering, restoring, forgetting and logging out.
 */
#include "ShellHarness.h"

#include "app/scripts/shell/GuestLogin.h"
#include "app/scripts/shell/RememberedLogin.h"

#include <gtest/gtest.h>

namespace {

const std::string ANN = "11111111111111111111111111111111";
const std::string BOB = "22222222222222222222222222222222";

struct Session : ::testing::Test {
    // Declared first because the references below are bound to what it owns.
    shelltest::ShellHarness app;
    app::LoginSession& session = app.context().session();
    app::State& state = app.state();
    platform::Runtime& runtime = app.runtime();

    std::optional<app::RememberedLogin> remembered()
    {
        return app::RememberedLoginStore(runtime.protectedStorage(), runtime.documents()).read();
    }
    nlohmann::json guestFile() { return app::SaveToFile(runtime.documents(), app::GUEST_FILE).get(); }
};

TEST_F(Session, AWayInSetsPlayerSessionAndEmailTogetherAndABadIdChangesNothing)
{
    ASSERT_TRUE(session.signIn(ANN, "s1", "ann@example.com"));
    EXPECT_EQ(state.m_playerID, ANN);
    EXPECT_EQ(state.m_session, "s1");
    EXPECT_EQ(state.m_email, "ann@example.com");
    ASSERT_TRUE(state.m_settings);

    // An id with path parts must be refused, since the player's settings file is named after the
    // id.
    EXPECT_FALSE(session.signIn("../elsewhere", "s2"));
    EXPECT_EQ(state.m_playerID, ANN);
    EXPECT_EQ(state.m_session, "s1") << "a refused way in does not drop the session it did not replace";

    ASSERT_TRUE(session.signIn(BOB, std::nullopt));
    EXPECT_FALSE(state.m_session) << "another player's way in never keeps the earlier session";
    EXPECT_EQ(state.m_email, "ann@example.com") << "a way in without an e-mail leaves it as it was";
}

TEST_F(Session, RememberingRestoresTheSameLoginAndForgettingRemovesTheSessionEverywhere)
{
    ASSERT_TRUE(session.signIn(ANN, "s1", "ann@example.com"));
    ASSERT_TRUE(session.remember("d1gest"));
    // The guest has to be in the state and saved before its session is taken, so that the session
    // is added to an existing record.
    state.m_guest = app::SaveToFile(runtime.documents(), app::GUEST_FILE);
    ASSERT_TRUE(state.m_guest->save(app::GuestLogin { BOB, "secret", "Guest123456", std::nullopt }.toJson()));
    session.takeGuestSession("g1");
    EXPECT_EQ(guestFile()["session"], "g1");

    // Clears the copy in memory, so the values checked next can come from the stored record alone.
    state.m_playerID.reset();
    state.m_session.reset();
    ASSERT_TRUE(session.restoreRemembered());
    EXPECT_EQ(state.m_playerID, ANN);
    EXPECT_EQ(state.m_session, "s1");

    // Forgetting drops the session from the state, the remembered login and the guest file but
    // leaves the player set; logging out below is what clears the player.
    session.forget();
    EXPECT_FALSE(state.m_session);
    EXPECT_EQ(state.m_playerID, ANN);
    EXPECT_FALSE(remembered());
    EXPECT_FALSE(guestFile().contains("session"));
    EXPECT_EQ(guestFile()["playerID"], BOB) << "the guest itself is kept";

    session.logout();
    EXPECT_FALSE(state.m_playerID);
}

}
