/*
 * Drives the settings scene through taps and checks each change in three places: the switch on
 * screen, the stored settings file and a newly built SettingsManager. The scene and that manager
 * share only the document store, so agreement between them shows that the value was really
 * written. Further tests make writes fail and follow the history button to the address it opens.
 */
#include "ChatSideHarness.h"

#include "app/scripts/shell/SettingsManager.h"
#include "app/scripts/side/SettingsDisplay.h"
#include "platform/controls/Switch.h"

#include <gtest/gtest.h>

namespace {

using sidetest::json;
using sidetest::SideApp;

// A label with no matching control records a failure and then reads as off, so the caller carries
// on without touching a null pointer.
bool isOn(SideApp& app, const std::string& label)
{
    auto found = app.driver().find(label + " switch");
    EXPECT_TRUE(found) << label;
    auto control = found ? std::dynamic_pointer_cast<platform::Switch>(found->object) : nullptr;
    return control && control->isOn();
}

json settingsFile(SideApp& app)
{
    // Parsing runs with exceptions off: bad text gives a discarded value and a missing file gives
    // null. Calling value() on either throws, so the test still fails.
    auto text = app.runtime().documents().read(app::DEVICE_SETTINGS_FILE);
    return text ? json::parse(*text, nullptr, false) : json();
}

TEST(SettingsDisplay, BothPreferencesStartOffAndEveryChangeIsStoredAtOnce)
{
    SideApp app;
    app.open(app::SETTINGS_DISPLAY_SCENE, json::object());
    EXPECT_TRUE(app.shows("Settings"));
    EXPECT_FALSE(isOn(app, app::FOUR_COLOR_DECK_LABEL));
    EXPECT_FALSE(isOn(app, app::REFRESH_GAME_SCREEN_LABEL));
    app.screenshot("settings-phone.png");

    ASSERT_TRUE(app.driver().tap(std::string(app::REFRESH_GAME_SCREEN_LABEL) + " switch"));
    // Read straight after the tap, before leaving the scene, so a write put off until Back would
    // not pass.
    EXPECT_EQ(settingsFile(app).value("gameRefresh", json()), true);
    ASSERT_TRUE(app.driver().tap(std::string(app::FOUR_COLOR_DECK_LABEL) + " switch"));
    EXPECT_EQ(app::SettingsManager(app.runtime().documents()).getFourColor(), true);
    // Tapping twice leaves this preference off while the other stays on, so the reopened scene
    // below must show two different states.
    ASSERT_TRUE(app.driver().tap(std::string(app::FOUR_COLOR_DECK_LABEL) + " switch"));
    EXPECT_EQ(app::SettingsManager(app.runtime().documents()).getFourColor(), false);

    ASSERT_TRUE(app.driver().tap("Back"));
    app.driver().idle();
    EXPECT_EQ(app.driver().scene(), "scripts.ListOfGames");
    EXPECT_EQ(app.entriesOf("scripts.ListOfGames").back(), json::object());

    app.open(app::SETTINGS_DISPLAY_SCENE, json::object());
    EXPECT_TRUE(isOn(app, app::REFRESH_GAME_SCREEN_LABEL));
    EXPECT_FALSE(isOn(app, app::FOUR_COLOR_DECK_LABEL));
}

TEST(SettingsDisplay, APreferenceTheFileRefusedIsNotShownAsSet)
{
    SideApp app;
    app.open(app::SETTINGS_DISPLAY_SCENE, json::object());
    // Refuses every write step, so the tap is handled but nothing can be stored.
    app.runtime().documents().setFaultInjector([](platform::WriteStep) { return false; });
    ASSERT_TRUE(app.driver().tap(std::string(app::FOUR_COLOR_DECK_LABEL) + " switch"));
    EXPECT_FALSE(isOn(app, app::FOUR_COLOR_DECK_LABEL));
    // Compared with true rather than false, so a preference that was never stored passes too.
    EXPECT_NE(app::SettingsManager(app.runtime().documents()).getFourColor(), true);

    app.runtime().documents().setFaultInjector({});
    // One tap must be enough to turn it on. Had the refused tap left a hidden "on" behind, this
    // one would switch it off.
    ASSERT_TRUE(app.driver().tap(std::string(app::FOUR_COLOR_DECK_LABEL) + " switch"));
    EXPECT_TRUE(isOn(app, app::FOUR_COLOR_DECK_LABEL));
    EXPECT_EQ(app::SettingsManager(app.runtime().documents()).getFourColor(), true);
}

TEST(SettingsDisplay, DownloadHistoryOpensTheSameAddressForEveryPlayer)
{
    SideApp app;
    app.open(app::SETTINGS_DISPLAY_SCENE, json::object());
    ASSERT_TRUE(app.driver().tap("Download History"));
    // Changes the player between two visits; both taps must still record the same configured
    // address, once each.
    app.state().m_playerID = "another00000000000000000000000000";
    app.open(app::SETTINGS_DISPLAY_SCENE, json::object());
    ASSERT_TRUE(app.driver().tap("Download History"));
    auto* opener = dynamic_cast<platform::RecordingUrlOpener*>(&app.runtime().urlOpener());
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->opened(), (std::vector<std::string> { app::defaultConfig().m_historyUrl, app::defaultConfig().m_historyUrl }));
    // The history is handed to the URL opener, not fetched by the app itself.
    EXPECT_TRUE(app.sentTo("GetHistory.php").empty());
}

}
