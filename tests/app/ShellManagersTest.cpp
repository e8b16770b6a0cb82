/*
 * Checks how the platform manager is picked from a device profile and how the kinds differ in the
 * back key and the licence button. The fixture tests boot a bare runtime over a temporary document
 * folder and build managers straight on it. The last test goes through the shell harness instead,
 * because it needs the drawn stage, the app state and the URL opener. A manager works on the
 * runtime it was built with, so it has to be gone before that runtime is reset or replaced.
 */
#include "app/scripts/shell/AndroidManager.h"
#include "app/scripts/shell/DefaultManager.h"
#include "app/scripts/shell/iPadManager.h"
#include "platform/Runtime.h"
#include "platform/ScriptedHttpClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

class ManagerTest : public ::testing::Test {
protected:
    ~ManagerTest() override
    {
        // The runtime is released before the folders are deleted, so nothing built on the document
        // folder outlives it.
        m_runtime.reset();
        std::filesystem::remove_all(m_folder);
        // remove_all on a path that does not exist returns zero, so this line does no harm in
        // tests where no such sibling folder appeared.
        std::filesystem::remove_all(m_folder.string() + "-protected");
    }

    // Starts from the phone profile and swaps just the platform name and the model, so
    // measurements stay comparable between cases. The returned reference dies with m_runtime: a
    // second boot or a reset invalidates it.
    platform::Runtime& boot(const std::string& platformName, const std::string& model)
    {
        platform::RuntimeOptions options;
        options.device = *platform::DeviceProfile::byName("phone");
        options.device.platformName = platformName;
        options.device.model = model;
        options.clock = std::make_shared<platform::ManualClock>();
        options.http = std::make_shared<platform::ScriptedHttpClient>();
        options.documents = m_folder;
        options.logger = std::make_shared<platform::Logger>(false);
        m_runtime = std::make_unique<platform::Runtime>(options);
        return *m_runtime;
    }

    // Delivers one key phase and keeps running the loop until runOnce reports false, so the
    // listeners have acted by the time the caller checks. Call boot first; m_runtime is null
    // before that.
    void key(const std::string& name, platform::KeyPhase phase)
    {
        m_runtime->queueKey({ name, phase });
        while (m_runtime->runOnce()) { }
    }

    // The random suffix keeps test processes that run at the same time out of each other's
    // documents.
    std::filesystem::path m_folder { std::filesystem::temp_directory_path()
        / ("tarrowind-managers-" + std::to_string(std::random_device {}())) };
    std::unique_ptr<platform::Runtime> m_runtime;
};

TEST_F(ManagerTest, ChosenFromTheProfileAndroidFirst)
{
    struct Case {
        const char* platformName;
        const char* model;
        const char* expected;
        int id;
    };
    // The platform name is decided before the model, so "iPad clone" on Android stays an Android
    // manager. The model test looks for "iPad" anywhere in the text and respects case: "My iPad
    // mini" matches, "ipad" does not.
    const Case cases[] = {
        { "Android", "Nexus 5", "android", 1 },
        { "Android", "iPad clone", "android", 1 },
        { "iPhone OS", "iPad", "ipad", 2 },
        { "iPhone OS", "My iPad mini", "ipad", 2 },
        { "iPhone OS", "ipad", "default", 2 },
        { "iPhone OS", "iPhone", "default", 2 },
        { "Win", "Desktop", "default", 2 },
    };
    for (const Case& c : cases) {
        auto manager = app::choosePlatformManager(boot(c.platformName, c.model), "https://example.test/eula");
        // If no cast fits, kind becomes "?", which no row expects, so an unforeseen manager type
        // fails the comparison.
        std::string kind = dynamic_cast<app::AndroidManager*>(manager.get()) ? "android"
            : dynamic_cast<app::iPadManager*>(manager.get())                  ? "ipad"
            : dynamic_cast<app::DefaultManager*>(manager.get())               ? "default"
                                                                              : "?";
        EXPECT_EQ(kind, c.expected) << c.platformName << " / " << c.model;
        EXPECT_EQ(manager->getPlatformID(), c.id);
        app::ButtonBox button { 0, 0, 50, 30 };
        app::TextBoxBox box = manager->getTextBoxMeasurements(button);
        // The expected sizes are the same in each row because each row keeps the phone profile:
        // 0.9 * 640 = 576 wide, and rows of 0.16 * 1136 = 181.76.
        EXPECT_DOUBLE_EQ(box.width, 0.9 * 640);
        EXPECT_DOUBLE_EQ(box.fontSize, 12);
        EXPECT_DOUBLE_EQ(box.height, 30);
        EXPECT_DOUBLE_EQ(manager->getRowHeight(), 0.16 * 1136);
        // The manager goes first, then its runtime, and both before the next row boots on the same
        // folder.
        manager.reset();
        m_runtime.reset();
    }
}

TEST_F(ManagerTest, AndroidBackKeyActsOnReleaseOnly)
{
    platform::Runtime& runtime = boot("Android", "Nexus 5");
    app::AndroidManager manager(runtime, "https://example.test/eula");
    // With no action added, the press alone must do nothing and the release asks for the exit
    // once.
    key("back", platform::KeyPhase::Down);
    EXPECT_FALSE(runtime.appExit().isRequested());
    key("back", platform::KeyPhase::Up);
    EXPECT_EQ(runtime.appExit().requests(), 1);

    int first = 0, second = 0;
    // Of two added actions the release runs just the later one, and an added action takes the
    // place of the exit: requests stay at 1.
    manager.addBack([&first] { ++first; });
    manager.addBack([&second] { ++second; });
    key("back", platform::KeyPhase::Down);
    EXPECT_EQ(second, 0);
    key("back", platform::KeyPhase::Up);
    key("menu", platform::KeyPhase::Up);
    key("volumeUp", platform::KeyPhase::Up);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(runtime.appExit().requests(), 1);

    // Removing twice undoes both additions. The release then runs nothing and does not fall back
    // to the exit request that a fresh manager makes.
    manager.removeBack();
    manager.removeBack();
    key("back", platform::KeyPhase::Up);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(runtime.appExit().requests(), 1);
}

TEST_F(ManagerTest, ABackActionMayReplaceItselfWhileItRuns)
{
    platform::Runtime& runtime = boot("Android", "Nexus 5");
    app::AndroidManager manager(runtime, "https://example.test/eula");
    std::vector<std::string> seen;
    // A screen that redraws on Back installs a new action while the old one is still running.
    manager.addBack([&manager, &seen, label = std::string(64, 'a')] {
        manager.addBack([&seen] { seen.push_back("second"); });
        seen.push_back(label);
    });
    key("back", platform::KeyPhase::Up);
    key("back", platform::KeyPhase::Up);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::string(64, 'a'));
    EXPECT_EQ(seen[1], "second");
}

TEST_F(ManagerTest, OtherManagersIgnoreTheBackKey)
{
    platform::Runtime& runtime = boot("iPhone OS", "iPad");
    app::iPadManager manager(runtime);
    int pressed = 0;
    // The action is accepted, yet the key never reaches it; the exit is still available through
    // exitApp below.
    manager.addBack([&pressed] { ++pressed; });
    key("back", platform::KeyPhase::Up);
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(runtime.appExit().isRequested());
    app::Point pos { 10, 20 };
    // Zero is the height taken up: no button is added, and the position is left for whatever
    // follows.
    EXPECT_EQ(manager.addEulaButton(pos, 100, 40, runtime.display().newGroup()), 0);
    EXPECT_EQ(pos.y, 20);
    manager.exitApp();
    EXPECT_TRUE(runtime.appExit().isRequested());
}

}

#include "ShellHarness.h"

namespace {

TEST(ShellEulaButton, AndroidDrawsItAndOpensTheLicencePage)
{
    shelltest::Boot boot;
    boot.device = "android";
    boot.responder = [](const platform::HttpRequest&) { return std::optional(shelltest::reply("{}")); };
    shelltest::ShellHarness h(boot);
    h.driver().idle();
    app::Point pos { 400, 500 };
    // The return value is the height used, and the position moves down by it, 500 + 60 = 560,
    // while the button itself is centred on the original point.
    EXPECT_DOUBLE_EQ(h.state().m_manager->addEulaButton(pos, 200, 60, h.runtime().stage()), 60);
    EXPECT_DOUBLE_EQ(pos.x, 400);
    EXPECT_DOUBLE_EQ(pos.y, 560);
    auto button = h.driver().find("EULA");
    ASSERT_TRUE(button.has_value());
    EXPECT_NEAR(button->bounds.centerX(), 400, 1e-9);
    EXPECT_NEAR(button->bounds.centerY(), 500, 1e-9);
    // find returns the text object; the requested 200 by 60 belongs to the group around it, hence
    // the step to the parent.
    auto face = button->object->parent();
    ASSERT_TRUE(face);
    EXPECT_NEAR(face->contentBounds().width(), 200, 1e-9);
    EXPECT_NEAR(face->contentBounds().height(), 60, 1e-9);
    ASSERT_TRUE(h.driver().tap("EULA"));
    // A cast to a reference throws std::bad_cast when the type differs, so a harness with another
    // opener fails here.
    auto& opener = dynamic_cast<platform::RecordingUrlOpener&>(h.runtime().urlOpener());
    EXPECT_EQ(opener.opened(), std::vector<std::string> { app::defaultConfig().m_eulaUrl });
}

}
