// What reaches the app from outside its screens, at awkward moments: the system resuming it, the Android back
// key, a refusal asking the player to log in again.
#include "ChatSideHarness.h"
#include "LobbyTestSupport.h"

#include "app/scripts/side/About.h"
#include "app/scripts/side/ChatWindow.h"
#include "platform/Runtime.h"

#include <gtest/gtest.h>

namespace {

using lobbytest::Json;
using lobbytest::LobbyApp;

const char* RELOGIN = R"({"result":false,"message":"Please log in again.","relogin":true})";

void pressBack(platform::Runtime& runtime)
{
    runtime.queueKey({ .keyName = "back", .phase = platform::KeyPhase::Down });
    runtime.queueKey({ .keyName = "back", .phase = platform::KeyPhase::Up });
}

// The back key on the login screen does what the last Back button drawn did, so after a refusal it can enter a
// screen with nobody logged in. That screen's requests are refused as well and must lead back to the login.
TEST(OutsideEvents, AScreenEnteredByTheBackKeyAfterAReloginRefusalLeadsBackToTheLogin)
{
    LobbyApp app("android");
    app.reply("getYourTurnGames.php", lobbytest::listReply({}, "null", lobbytest::aliasMap({})));
    app.go(app::ABOUT_SCENE);
    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    ASSERT_EQ(app.driver().scene(), app::LIST_OF_GAMES_SCENE);

    app.reply("getYourTurnGames.php", RELOGIN);
    app.driver().advance(app::ListOfGames::POLL_MS);
    app.driver().idle();
    ASSERT_EQ(app.driver().scene(), app::LOGIN_SCENE);

    pressBack(app.harness().runtime());
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), app::LOGIN_SCENE) << "the games list, refused, is no dead end";
    EXPECT_TRUE(app.driver().isShowing("Please log in again."));
}

// A screen left by the back key while the player types: the keyboard goes with its field, and does not stay
// over the screen entered next (which has no field to type into).
TEST(OutsideEvents, TheBackKeyWhileTypingLeavesNoKeyboardBehind)
{
    sidetest::SideApp app("android");
    app.open(app::CHAT_WINDOW_SCENE, { { "chatPlayerID", "aaaa0000aaaa0000aaaa0000aaaa0000" }, { "back", "scripts.ListOfGames" } });
    app.answer("getChatBetween.php", R"({"chat":[]})");
    app.typeInto("Message", "Good ga");
    ASSERT_TRUE(app.runtime().isKeyboardShown());

    pressBack(app.runtime());
    app.driver().idle();
    ASSERT_EQ(app.driver().scene(), app::LIST_OF_GAMES_SCENE);
    EXPECT_FALSE(app.runtime().isKeyboardShown());
}

}
